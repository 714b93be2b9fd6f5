// The final text of a run as the host prints it once the terminal is given
// back (to the terminal the operator ran vanstow in, or to a log).
#pragma once

#include <string>
#include <string_view>

namespace install {

// text as it stands on the console (CR to the row's first column, LF one
// row down in the same column) laid out in rows, each ended with '\n', the
// line end of a text stream on this host; blanks at a row's end are
// dropped.  With width > 0 (a terminal of that many columns) a longer row
// is broken at blanks, so that no word is cut at the terminal's edge; a word
// longer than the row stays whole.
std::string HostText(std::string_view text, int width);

// The failure a run's final text (the banner's row, then the message)
// reports, as one line for standard error: the message's first row without
// its "Error!  ".
std::string FailureLine(std::string_view final_text);

}  // namespace install
