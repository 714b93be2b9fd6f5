// The part of File and of the file calls that is the same on every host:
// owning the descriptor, a file's length by name, the text of an error.
// Each host's side (posix/files.cpp, win/files.cpp) holds the rest.
#include "platform/files.h"

#include <cerrno>
#include <cstring>

namespace plat {

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) CloseDescriptor(fd_);
    fd_ = other.release();
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) CloseDescriptor(fd_);
}

int File::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

int File::Close() {
  if (fd_ < 0) return EBADF;
  return CloseDescriptor(release());
}

Result<std::int64_t> FileLength(const std::string& path) {
  File f;
  if (int err = OpenExisting(path, f)) return Failed<std::int64_t>(err);
  return f.Length();
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace plat
