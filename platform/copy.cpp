// What is the same on every host about copying a chunk: which errors mean
// the kernel cannot copy, and a read through memory that tells the test hook.
#include "platform/copy.h"

#include <cerrno>

#include "platform/changehook.h"

namespace plat {

bool CopyNotSupported(int error) {
  return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP;
}

std::int64_t ReadChunk(File& in, void* buf, std::size_t n) {
  std::int64_t got = in.Read(buf, n);
  if (got > 0) AfterTaking(in.fd());
  return got;
}

}  // namespace plat
