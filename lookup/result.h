// What peekrow says: the usage note on the console, the one line of
// RESULT.~~~ that the splitter reads, and the exit statuses.
#pragma once

#include <string>
#include <string_view>

#include "lookup/index.h"

namespace lookup {

// Written as two pieces, as they always were.
inline constexpr std::string_view kUsageFirst = "\r\nPeekrow is a support utility used by Tavrin";
inline constexpr std::string_view kUsageSecond = "\r\nIt will be run automatically by Tavrin as needed.\r\n";

// What -h and --help print, in the host's own line ends.
inline constexpr std::string_view kHelpText =
    "Usage: peekrow index-path file-name\n"
    "       peekrow -h | --help | -V | --version   (on Windows also /?)\n"
    "\n"
    "Looks file-name (an 8.3 name, any letter case) up in the board's file-name\n"
    "index at index-path and leaves the folder that holds it, or \"No matches\",\n"
    "in RESULT.~~~ beside the program, printing nothing; the splitter runs it.\n"
    "Beside the program means in the folder of the path it was started by: a\n"
    "link to peekrow in the splitter's folder gets its answer there.\n"
    "A DOS index path (C:\\PCB\\INDEX\\CONF0.IDX) is found through DOSDRIVES\n"
    "(C=/srv/bbs/c;D=/mnt/cd, or on Windows C=D:\\RETRO\\BBS) or through the mount\n"
    "lines of the DOSBox configuration that DOSBOXCONF names, names matched in\n"
    "any letter case.\n"
    "\n"
    "Exit status: 0 lookup done; 1 the file name is missing; 2 the index cannot\n"
    "be read or is cut short (the result says \"No matches\"); 3 RESULT.~~~ could\n"
    "not be written; 64 unknown option.\n";

inline constexpr std::string_view kResultName = "RESULT.~~~";

// Exit statuses.
inline constexpr int kExitLookupDone = 0;  // the result file holds the answer (or the note was asked for)
inline constexpr int kExitUsage = 1;        // a file name is missing: note shown, result file untouched
inline constexpr int kExitBadIndex = 2;    // index unreadable or cut short: the result says "No matches"
inline constexpr int kExitNoResult = 3;    // the result file could not be opened or written

// The folder RESULT.~~~ goes in: the folder of the path the program was
// started by, as it was invoked, so that a link to the program in the
// splitter's folder gets the answer there.  invoked (argv[0]) holding a
// separator is taken from cwd when relative; a bare name is found along
// path_list as the shell found it (an empty entry is the current folder).
// When that names no file that is the running program (program_path),
// the running program's own folder.  Ends in a separator.
std::string ResultFolder(const std::string& invoked, const std::string& cwd, const std::string& path_list,
                         const std::string& program_path);

// The result line as the program hands it to the text-mode stream: the path
// followed by "\r\n", or "No matches\n".
std::string ResultLine(const LookupResult& result);

// The bytes a DOS text-mode write puts in the file: every LF becomes CR LF,
// so the path's "\r\n" reaches the file as CR CR LF, which the splitter
// reads as it is.
std::string TextModeBytes(std::string_view text);

}  // namespace lookup
