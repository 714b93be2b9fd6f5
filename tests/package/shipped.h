// What a user gets: the programs, their pages and documents, where they go.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace shipped {

struct Program {
  std::string name;
  std::string built;  // the program in the build folder
  bool version_pending;
};

inline void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

// --version reaches mendrix and peekrow with their own command lines; until
// it has, their rows are skipped.  Clear the marks once both answer it.
inline const std::vector<Program> kPrograms = {
    {"mendrix", MENDRIX_PROGRAM, true},
    {"peekrow", PEEKROW_PROGRAM, false},
    {"vanstow", VANSTOW_PROGRAM, false},
};

// Every file an installation holds, relative to its prefix.
inline const std::vector<std::string> kInstalled = {
    "bin/mendrix",
    "bin/peekrow",
    "bin/vanstow",
    "share/doc/tavrin-tools/LICENSE",
    "share/doc/tavrin-tools/README.md",
    "share/man/man1/mendrix.1",
    "share/man/man1/peekrow.1",
    "share/man/man8/vanstow.8",
};

}  // namespace shipped
