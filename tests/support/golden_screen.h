// Whole screens compared with golden files, for the tests of the screen kit
// and of the installer.
//
// A golden file holds, in this order: '#' comment lines and "colour <letter>
// <fg> <bg> [what it is]" lines (the legend); a line "characters" and the 25
// rows of the screen's characters in UTF-8 (code page 437 as shown on the
// screen: "░", "┌"); a line "colours" and 25 rows of one legend letter a
// cell ('?' for a pair the legend does not name).  Blanks at the end of a
// row of characters do not count.
//
// With TAVRIN_REFRESH_GOLDEN=1 in the environment a screen that differs
// from its golden file rewrites that file (comments and legend kept, a
// letter added for each new colour pair) and still fails, so a refresh is
// never a pass: review it with `git diff` and run the test again.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/term/textscreen.h"

namespace testing_screen {

// Success when `grid` shows what the golden file at `path` holds; else
// each row that differs, as the file has it and as the screen has it.
testing::AssertionResult MatchesGolden(const plat::Grid& grid, const std::string& path);

}  // namespace testing_screen
