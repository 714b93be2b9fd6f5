#include "platform/copy.h"

#include <unistd.h>

#include <cerrno>

#include "platform/changehook.h"

namespace plat {

std::int64_t CopyChunk(File& in, File& out, std::size_t n) {
  for (;;) {
    BeforeChange(Change::Copy);
    ssize_t got = ::copy_file_range(in.fd(), nullptr, out.fd(), nullptr, n, 0);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool CopyNotSupported(int error) {
  return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP;
}

}  // namespace plat
