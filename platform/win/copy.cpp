#include "platform/copy.h"

#include <cerrno>

namespace plat {

// Windows has no copy between two open files inside the kernel: the caller
// is told so and copies through memory.
std::int64_t CopyChunk(File& in, File& out, std::size_t n) {
  (void)in;
  (void)out;
  (void)n;
  errno = ENOSYS;
  return -1;
}

bool CopyNotSupported(int error) {
  return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP;
}

}  // namespace plat
