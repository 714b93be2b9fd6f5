#include "platform/share.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/changehook.h"

namespace plat {
namespace {

constexpr off_t kEmulatorByte = off_t{1} << 32;
constexpr off_t kOpenMark = kEmulatorByte + 1;
constexpr off_t kWriterMark = kEmulatorByte + 2;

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
  if (share == ShareMode::DenyWrite) {
    // One deny-write holder of ours at a time, then the open mark (a
    // deny-read/write open of ours is refused meanwhile), then the
    // emulator's byte as DOS deny-write: its writers are refused, its
    // readers not.
    if (int err = LockByte(fd, F_WRLCK, kWriterMark)) return err;
    if (int err = LockByte(fd, F_RDLCK, kOpenMark)) return err;
    return LockByte(fd, F_RDLCK, kEmulatorByte);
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
  // Never waiting in the open: a FIFO or a device under the name is opened
  // at once and refused below.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (how) {
    case OpenFor::Read: flags |= (share == ShareMode::DenyNone) ? O_RDONLY : O_RDWR; break;
    case OpenFor::Create: flags |= O_RDWR | O_CREAT; break;
    case OpenFor::Append: flags |= O_RDWR | O_CREAT | O_APPEND; break;
  }
  if (how != OpenFor::Read) BeforeChange(Change::Create);
  int fd = ::open(name.c_str(), flags, 0666);
  if (fd < 0) return errno;
  File file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) return errno;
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

namespace {

// Makes a nameless file in the folder of name, takes its locks and only then
// gives it the name: 0, or an errno value, or -1 when the file system (or a
// missing /proc) cannot make or name such a file, and the caller makes it
// the ordinary way.
int CreateNamelessThenLink(const std::string& name, ShareMode share, int& fd_out) {
#ifdef O_TMPFILE
  auto slash = name.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  File file(fd);
  if (int err = TakeShareLocks(fd, share, true)) return err;
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  // linkat never replaces what is there, and never follows a link at the
  // new name: it fails with EEXIST.
  if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    if (errno == ENOENT || errno == EPERM || errno == EXDEV || errno == EOPNOTSUPP) return -1;
    return errno;
  }
  fd_out = file.release();
  return 0;
#else
  (void)name;
  (void)share;
  (void)fd_out;
  return -1;
#endif
}

}  // namespace

int CreateFresh(const std::string& path, ShareMode share, File& out) {
  std::string name = ResolveName(path).value_or(path);
  struct stat st {};
  File old;
  if (::lstat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // An ordinary file that another holds open under a sharing mode (a run
    // writing it, a reader) is left to it, as a sharing violation; one that
    // is free is held until its successor has the name.
    if (S_ISREG(st.st_mode)) {
      int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0) {
        old = File(fd);
        if (int err = TakeShareLocks(fd, ShareMode::DenyReadWrite, true)) return err;
      }
    }
    // The name itself goes: a link is removed, what it names is left alone.
    BeforeChange(Change::Delete);
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) return errno;
  } else if (errno != ENOENT) {
    return errno;
  }
  BeforeChange(Change::Create);
  int fd = -1;
  int made = CreateNamelessThenLink(name, share, fd);
  if (made > 0) return made;
  if (made == 0) {
    out = File(fd);
    return 0;
  }
  fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  File file(fd);
  if (int err = TakeShareLocks(fd, share, true)) return err;
  out = std::move(file);
  return 0;
}

}  // namespace plat
