#include "platform/runlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {
namespace {

// The byte whose lock marks a run (see runlock.h).
constexpr off_t kRunMark = (off_t{1} << 32) + 2;

struct flock OneByte(short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kRunMark;
  fl.l_len = 1;
  return fl;
}

int Lock(int fd, short type) {
  struct flock fl = OneByte(type);
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  return (errno == EAGAIN || errno == EACCES) ? EBUSY : errno;
}

// Opens name without waiting on a FIFO or a device, and only an ordinary file.
int OpenPlain(const std::string& name, int access, int& fd) {
  fd = ::open(name.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  return 0;
}

}  // namespace

int HoldForRun(const std::string& path, File& out) {
  auto found = ResolveName(path);
  if (!found) return ENOENT;
  int fd = -1;
  int err = OpenPlain(*found, O_RDWR, fd);
  File file(fd);
  if (err == 0) {
    if ((err = Lock(fd, F_WRLCK)) != 0) return err;
    out = std::move(file);
    return 0;
  }
  if (err != EACCES && err != EPERM && err != EROFS && err != ETXTBSY) return err;
  // A file this user may only read: a read lock keeps writers out, and
  // another reader's lock is looked for once ours is held.
  err = OpenPlain(*found, O_RDONLY, fd);
  file = File(fd);
  if (err != 0) return err;
  if ((err = Lock(fd, F_RDLCK)) != 0) return err;
  struct flock probe = OneByte(F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return errno;
  if (probe.l_type != F_UNLCK) return EBUSY;
  out = std::move(file);
  return 0;
}

}  // namespace plat
