// Copying between files inside the kernel, without bringing the bytes up
// into the program.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/files.h"

// Windows' C runtime has no errno value for an exceeded disk quota: there
// a quota reads as a full disk (ENOSPC).
#if defined(_WIN32) && !defined(EDQUOT)
#define EDQUOT ENOSPC
#endif

namespace plat {

// Copies up to n bytes from in's file position to out's, moving both; gives
// the count copied (0 at the end of in), or -1 with errno set.  errno
// ENOSYS, EXDEV, EINVAL or EOPNOTSUPP means the kernel cannot copy between
// these two files: copy through memory instead.  Windows always says ENOSYS.
std::int64_t CopyChunk(File& in, File& out, std::size_t n);

// Did CopyChunk fail only because the kernel cannot copy these files?
bool CopyNotSupported(int error);

}  // namespace plat
