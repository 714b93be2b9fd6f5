#include "platform/share.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/changehook.h"

namespace plat {
namespace {

constexpr off_t kEmulatorByte = off_t{1} << 32;
constexpr off_t kOpenMark = kEmulatorByte + 1;

// Takes (or with F_UNLCK tests for) an OFD lock on one byte; 0 or errno.
int LockByte(int fd, short type, off_t at) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  return (errno == EAGAIN || errno == EACCES) ? EACCES : errno;
}

// Is there a lock on byte `at` held elsewhere that conflicts with `type`?
int Conflicts(int fd, short type, off_t at, bool& found) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return errno;
  found = fl.l_type != F_UNLCK;
  return 0;
}

int TakeShareLocks(int fd, ShareMode share, bool writing) {
  if (share == ShareMode::DenyReadWrite) {
    // Our own mark first: a clash with one of our programs is then found
    // without ever showing the emulator a lock on its byte.
    if (int err = LockByte(fd, F_WRLCK, kOpenMark)) return err;
    return LockByte(fd, F_WRLCK, kEmulatorByte);
  }
  // Deny-none takes nothing on the emulator's byte, but still yields to what
  // it finds there: deny-read/write (a write lock) shuts everyone out, and
  // deny-write (a read lock) shuts out writers.
  bool held = false;
  if (int err = Conflicts(fd, writing ? F_WRLCK : F_RDLCK, kEmulatorByte, held)) return err;
  if (held) return EACCES;
  return LockByte(fd, F_RDLCK, kOpenMark);
}

}  // namespace

int OpenShared(const std::string& path, OpenFor how, ShareMode share, File& out) {
  std::string name = ResolveName(path).value_or(path);
  // Locks need a descriptor, and a write lock needs one open for writing, so
  // the file is opened without O_TRUNC first and emptied only once its locks
  // are held.
  int flags = O_CLOEXEC;
  switch (how) {
    case OpenFor::Read: flags |= (share == ShareMode::DenyReadWrite) ? O_RDWR : O_RDONLY; break;
    case OpenFor::Create: flags |= O_RDWR | O_CREAT; break;
    case OpenFor::Append: flags |= O_RDWR | O_CREAT | O_APPEND; break;
  }
  if (how != OpenFor::Read) BeforeChange(Change::Create);
  int fd = ::open(name.c_str(), flags, 0666);
  if (fd < 0) return errno;
  File file(fd);
  // The emptying to come is announced now: nothing else changes the disk
  // before it, and a test can hold the open here, between making the file
  // and asking for its locks.
  if (how == OpenFor::Create) BeforeChange(Change::Truncate);
  // A refused open leaves the file where it is, also one that it has just
  // made: from the moment it exists under its name, another program may have
  // opened it and be writing it, and removing it would lose what that one
  // writes.  A file made so stays, empty unless the other one writes it.
  if (int err = TakeShareLocks(fd, share, how != OpenFor::Read)) return err;
  if (how == OpenFor::Create && ftruncate(fd, 0) != 0) return errno;
  out = std::move(file);
  return 0;
}

}  // namespace plat
