/*
 * Turns stat results into FileInfo, walks symbolic-link chains checking who owns each hop, opens
 * only regular files, and reports free space. Inspect resolves the name through ResolveName first.
 * Inspect and InspectOpen report failure in info.err rather than as a return value, leaving the
 * other fields at their defaults. OpenRegular and the other calls that return an int give 0 or an
 * errno value.
 */
#include "platform/fileinfo.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace plat {
namespace {

// Any mode that none of these tests recognises becomes kOther.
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
  // st_blocks is counted in 512-byte units whatever the file system's block size, so 8 blocks give
  // 4096 bytes.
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
  // A name that matches in no letter case gives ENOENT without calling stat.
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
  FileInfo info;
  struct stat st {};
  if (::fstat(f.fd(), &st) != 0) {
    info.err = errno;
    return info;
  }
  return FromStat(st);
}

namespace {

std::string UserName(uid_t uid) {
  // When the lookup fails or finds no entry, the uid comes back as decimal text, such as "1001".
  std::vector<char> buf(4096);
  struct passwd pw {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr && found->pw_name != nullptr)
    return found->pw_name;
  return std::to_string(uid);
}

std::string ReadLink(const std::string& path) {
  std::vector<char> buf(256);
  for (;;) {
    // readlink adds no terminating NUL and may cut the name to the buffer, so a result that fills
    // the buffer is retried with twice the room; an error gives an empty string.
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

LinkFacts LookAtLink(const std::string& path) {
  LinkFacts facts;
  struct stat st {};
  // For anything that is not a link, facts keep their defaults, with link false.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return facts;
  facts.link = true;
  const uid_t me = ::geteuid();
  struct stat end {};
  // end holds the final object's owner, and only when the chain resolves.
  const bool resolves = ::stat(path.c_str(), &end) == 0;
  // Each link of the chain in turn (as many as the system itself would
  // follow), each held to the rule.
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat ls {};
    if (::lstat(at.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode)) break;
    std::string target = ReadLink(at);
    // Each hop must belong to the effective user, or to the final object's owner when the chain
    // resolves; the first hop that does not clears facts.trusted and records that hop's owner and
    // target.
    if (ls.st_uid != me && !(resolves && ls.st_uid == end.st_uid)) {
      facts.trusted = false;
      facts.owner = UserName(ls.st_uid);
      facts.target = target;
      return facts;
    }
    // An empty target, which is also what a readlink failure gives, ends the walk.
    if (target.empty()) break;
    if (target.front() == '/') {
      at = target;
    } else {
      auto slash = at.rfind('/');
      // A relative target is joined to its link's folder: "/a/b/ln" pointing to "../c" gives
      // "/a/b/../c".
      at = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + target;
    }
  }
  return facts;
}

int OpenRegular(const std::string& path, File& out) {
  auto found = ResolveName(path);
  if (!found) return ENOENT;
  // Non-blocking, so that a FIFO swapped in after a look at the name cannot
  // hold the open; what was opened is looked at again before it is used.
  int fd = ::open(found->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The File owns fd from here on, so each early return closes it.
  File f(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  int flags = fcntl(fd, F_GETFL);
  // O_NONBLOCK is cleared, so that later reads block as usual.
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  out = std::move(f);
  return 0;
}

std::optional<std::int64_t> FreeSpace(const std::string& dir) {
  struct statvfs vfs {};
  // An empty dir means the current folder; f_bavail counts blocks open to ordinary users, so 1000
  // blocks of 4096 bytes give 4,096,000.
  if (::statvfs(dir.empty() ? "." : dir.c_str(), &vfs) != 0) return std::nullopt;
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

int ChangeDirectory(const std::string& dir) { return ::chdir(dir.c_str()) == 0 ? 0 : errno; }

}  // namespace plat
