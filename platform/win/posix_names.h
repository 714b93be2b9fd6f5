// Read first by the host-neutral sources that look at folders with POSIX
// calls (the DOS drive map): the names those calls have in Windows' C
// runtime.  Windows has no links to tell apart, so lstat is stat; realpath
// is the runtime's _fullpath.  The strings are UTF-8, the programs' code
// page (utf8.manifest).
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

inline int lstat(const char* path, struct stat* st) { return stat(path, st); }

inline char* realpath(const char* path, char* resolved) {
  if (resolved != nullptr) return _fullpath(resolved, path, _MAX_PATH);
  return _fullpath(nullptr, path, 0);
}
