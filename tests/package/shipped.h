// What a user gets: the programs, their pages and documents, where they go.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace shipped {

struct Program {
  std::string name;
  std::string built;  // the program in the build folder
};

inline void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

inline const std::vector<Program> kPrograms = {
    {"mendrix", MENDRIX_PROGRAM},
    {"peekrow", PEEKROW_PROGRAM},
    {"vanstow", VANSTOW_PROGRAM},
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
