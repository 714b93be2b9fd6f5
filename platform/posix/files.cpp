/*
 * POSIX file operations and name lookup. Every lookup by name goes through ResolveName: the exact
 * name when lstat finds it, otherwise the byte-wise first entry of its folder that SameDosName
 * counts as the same name, so a name in another letter case reaches the host's file. Read and
 * ReadAt share ReadFully, which retries after EINTR and stops short at the file's end. Writing,
 * truncating, syncing, creating and deleting each call BeforeChange before their system call.
 * Errors come back as errno values, directly or inside a Result.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/changehook.h"
#include "platform/dosname.h"

namespace plat {
namespace {

// Splits path into its folder ("" for none) and its last component.
void SplitPath(const std::string& path, std::string& dir, std::string& base) {
  // dir keeps its trailing slash, so dir + name rebuilds a path: "a/b/c" gives "a/b/" and "c",
  // "/x" gives "/" and "x", and "c" gives "" and "c".
  auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir.clear();
    base = path;
  } else {
    dir = path.substr(0, slash + 1);
    base = path.substr(slash + 1);
  }
}

// The names in dir (sorted by bytes) for which keep() holds.
template <class Pred>
std::vector<std::string> ListDir(const std::string& dir, Pred keep) {
  std::vector<std::string> names;
  // An empty dir means the current folder; a folder that cannot be opened gives no names.
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (keep(name)) names.emplace_back(name);
  }
  closedir(d);
  // The sort makes "the first match" the same on every run, whatever readdir's order.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts as one.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int File::CloseDescriptor(int fd) { return ::close(fd) == 0 ? 0 : errno; }

namespace {

// Reads until n bytes are in or the file ends, read_once(p, count, done)
// making one system call.
template <class ReadOnce>
Result<std::int64_t> ReadFully(void* buf, std::size_t n, ReadOnce read_once) {
  auto* p = static_cast<unsigned char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    // done lets a positioned read advance its offset; a return of 0 is the file's end and gives a
    // short count, so asking 100 with 40 left gives 40.
    ssize_t got = read_once(p + done, n - done, done);
    if (got < 0) {
      // An interrupted call is retried; the bytes already in done are kept.
      if (errno == EINTR) continue;
      return Failed<std::int64_t>(errno);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return {static_cast<std::int64_t>(done)};
}

}  // namespace

Result<std::int64_t> File::Read(void* buf, std::size_t n) {
  // read advances the file position itself, so done is ignored here.
  return ReadFully(buf, n, [&](unsigned char* p, std::size_t count, std::size_t) { return ::read(fd_, p, count); });
}

Result<std::int64_t> File::ReadAt(void* buf, std::size_t n, std::int64_t offset) {
  return ReadFully(buf, n, [&](unsigned char* p, std::size_t count, std::size_t done) {
    // Each call reads at offset + done, and the file position is never moved.
    return ::pread(fd_, p, count, static_cast<off_t>(offset) + static_cast<off_t>(done));
  });
}

int File::WriteAll(const void* buf, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(buf);
  while (n > 0) {
    // This is called again for each write call, including retries after a partial write or EINTR.
    BeforeChange(Change::Write);
    ssize_t put = ::write(fd_, p, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A partial write moves p on, and the loop sends the rest.
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return 0;
}

int File::Seek(std::int64_t offset) {
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int File::Truncate(std::int64_t length) {
  BeforeChange(Change::Truncate);
  // ftruncate shortens the file, or lengthens it with zero bytes.
  return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int File::Sync() {
  BeforeChange(Change::Sync);
  return ::fsync(fd_) == 0 ? 0 : errno;
}

Result<std::int64_t> File::Length() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return Failed<std::int64_t>(errno);
  return {static_cast<std::int64_t>(st.st_size)};
}

std::optional<std::string> FindFirst(const std::string& dir, std::string_view pattern) {
  std::string prefix = dir;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  auto names = ListDir(prefix, [&](std::string_view name) {
    // Names that start with '.' are skipped; of the matches, the first in byte order that is a
    // regular file is returned, and folders and other kinds are passed over.
    return !name.empty() && name[0] != '.' && WildMatch(pattern, name);
  });
  for (const auto& name : names)
    if (IsRegularFile(prefix + name)) return name;
  return std::nullopt;
}

std::vector<std::string> FindAll(const std::string& dir, std::string_view pattern) {
  std::string prefix = dir;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  auto names = ListDir(prefix, [&](std::string_view name) {
    return !name.empty() && name[0] != '.' && WildMatch(pattern, name);
  });
  // The same filter as FindFirst, but it keeps every regular file, in byte order.
  std::erase_if(names, [&](const std::string& name) { return !IsRegularFile(prefix + name); });
  return names;
}

std::optional<std::string> ResolveName(const std::string& path) {
  struct stat st {};
  // An exact name that lstat finds is taken as it is, even a dangling link, before any search by
  // letter case.
  if (lstat(path.c_str(), &st) == 0) return path;
  std::string dir, base;
  SplitPath(path, dir, base);
  // A path that ends in '/' has an empty last component and resolves to nothing.
  if (base.empty()) return std::nullopt;
  auto names = ListDir(dir, [&](std::string_view name) { return SameDosName(name, base); });
  if (names.empty()) return std::nullopt;
  // Among several variants in letter case, the byte-wise smallest is used.
  return dir + names.front();
}

int OpenExisting(const std::string& path, File& out) {
  auto found = ResolveName(path);
  if (!found) return ENOENT;
  int fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  out = File(fd);
  return 0;
}

int CreateEmpty(const std::string& path, File& out) {
  // A file that already answers to the name in another letter case is the
  // one replaced, as it would be on DOS.
  std::string name = ResolveName(path).value_or(path);
  BeforeChange(Change::Create);
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link; O_TRUNC empties a
  // file that is there, and the umask reduces 0666.
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  out = File(fd);
  return 0;
}

int Delete(const std::string& path) {
  auto found = ResolveName(path);
  if (!found) return ENOENT;
  BeforeChange(Change::Delete);
  // Only the resolved name is unlinked; other hard links to the file remain.
  return ::unlink(found->c_str()) == 0 ? 0 : errno;
}

}  // namespace plat
