// What a user gets: the programs, their pages and documents, where they go.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace shipped {

struct Program {
  std::string name;
  std::string built;      // the program in the build folder
  std::string installed;  // where an installation puts it, under the prefix
};

inline void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

inline const std::vector<Program> kPrograms = {
    {"mendrix", MENDRIX_PROGRAM, "bin/mendrix"},
    {"peekrow", PEEKROW_PROGRAM, "libexec/tavrin-tools/peekrow"},
    {"vanstow", VANSTOW_PROGRAM, "sbin/vanstow"},
};

// Every file an installation holds, relative to its prefix: the callers'
// program on the PATH, the operator's with the administrators', the one the
// board links into its Tavrin folder off the PATH; pages and changelog
// compressed.
inline const std::vector<std::string> kInstalled = {
    "bin/mendrix",
    "libexec/tavrin-tools/peekrow",
    "sbin/vanstow",
    "share/doc/tavrin-tools/README.md",
    "share/doc/tavrin-tools/changelog.Debian.gz",
    "share/doc/tavrin-tools/copyright",
    "share/lintian/overrides/tavrin-tools",
    "share/man/man1/mendrix.1.gz",
    "share/man/man1/peekrow.1.gz",
    "share/man/man8/vanstow.8.gz",
};

}  // namespace shipped
