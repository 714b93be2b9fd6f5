#include "platform/fileinfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace plat {
namespace {

FileInfo::Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileInfo::kRegular;
  if (S_ISDIR(mode)) return FileInfo::kFolder;
  if (S_ISLNK(mode)) return FileInfo::kLink;
  if (S_ISFIFO(mode)) return FileInfo::kFifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileInfo::kDevice;
  if (S_ISSOCK(mode)) return FileInfo::kSocket;
  return FileInfo::kOther;
}

FileInfo FromStat(const struct stat& st) {
  FileInfo info;
  info.kind = KindOf(st.st_mode);
  info.size = static_cast<std::int64_t>(st.st_size);
  info.allocated = static_cast<std::int64_t>(st.st_blocks) * 512;
  info.links = static_cast<std::uint64_t>(st.st_nlink);
  info.device = static_cast<std::uint64_t>(st.st_dev);
  info.inode = static_cast<std::uint64_t>(st.st_ino);
  return info;
}

}  // namespace

FileInfo Inspect(const std::string& path, bool follow) {
  FileInfo info;
  auto found = ResolveName(path);
  if (!found) {
    info.err = ENOENT;
    return info;
  }
  struct stat st {};
  if ((follow ? ::stat(found->c_str(), &st) : ::lstat(found->c_str(), &st)) != 0) {
    info.err = errno;
    return info;
  }
  return FromStat(st);
}

FileInfo InspectOpen(const File& f) {
  struct stat st {};
  if (::fstat(f.fd(), &st) != 0) {
    FileInfo info;
    info.err = errno;
    return info;
  }
  return FromStat(st);
}

int OpenRegular(const std::string& path, File& out) {
  auto found = ResolveName(path);
  if (!found) return ENOENT;
  // Non-blocking, so that a FIFO swapped in after a look at the name cannot
  // hold the open; what was opened is looked at again before it is used.
  int fd = ::open(found->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  File f(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  out = std::move(f);
  return 0;
}

std::optional<std::int64_t> FreeSpace(const std::string& dir) {
  struct statvfs vfs {};
  if (::statvfs(dir.empty() ? "." : dir.c_str(), &vfs) != 0) return std::nullopt;
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

int ChangeDirectory(const std::string& dir) { return ::chdir(dir.c_str()) == 0 ? 0 : errno; }

}  // namespace plat
