// Where the running program lives, and the search along PATH.
#pragma once

#include <optional>
#include <string>

namespace plat {

// The full path of the program file that is running: the executable itself,
// however it was started (a bare name found through PATH, a relative path
// from another folder, a link).  argv0 is used only where the system cannot
// tell.
std::string ProgramPath(const char* argv0);

// The folder of ProgramPath, ending in its separator: '/', or on Windows
// the '\' (or '/') that the path has there.
std::string ProgramDir(const char* argv0);

// The first folder of the list (separated as the host separates PATH) that
// holds an entry answering to name regardless of case; the path of that
// entry, or nullopt.  Empty and relative entries are taken from cwd.
std::optional<std::string> SearchPathList(const std::string& list, const std::string& name,
                                          const std::string& cwd);

// The host's separator of PATH entries: ':', and on Windows ';'.
extern const char kPathListSeparator;

}  // namespace plat
