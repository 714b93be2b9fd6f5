/*
 * POSIX queries on folders and changes to them. Most calls first pass the path through
 * ResolveName, so a name given in another letter case finds the host's entry. IsSymbolicLink,
 * RealPath and SameFile use the path as given. Every changing call reports to BeforeChange before
 * its system call and returns 0 or an errno value.
 */
#include "platform/dirs.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/changehook.h"

namespace plat {

const char* const kHostSeparators = "/";

bool PathExists(const std::string& path) {
  // stat follows links, so a dangling link counts as absent.
  auto found = ResolveName(path);
  struct stat st {};
  return found && stat(found->c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  auto found = ResolveName(path);
  struct stat st {};
  return found && stat(found->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string RealPath(const std::string& path) {
  // With a null buffer, realpath allocates the result, which free releases; on failure the path
  // comes back unchanged.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string out = real;
  free(real);
  return out;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  // An equal device and inode mean two names for one file, such as hard links or a path through a
  // link.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int MakeDirectory(const std::string& path) {
  BeforeChange(Change::MakeDirectory);
  // The umask reduces 0777.
  return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

bool IsEmptyDirectory(const std::string& path) {
  auto found = ResolveName(path);
  if (!found) return false;
  DIR* d = ::opendir(found->c_str());
  // A folder that cannot be opened reads as not empty.
  if (d == nullptr) return false;
  bool empty = true;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(d);
  return empty;
}

int RemoveEmptyDirectory(const std::string& path) {
  // An unresolved name falls back to path, so that rmdir itself reports the error.
  std::string name = ResolveName(path).value_or(path);
  BeforeChange(Change::Delete);
  if (::rmdir(name.c_str()) == 0) return 0;
  // POSIX lets a folder that is not empty answer either way.
  return errno == EEXIST ? ENOTEMPTY : errno;
}

int RenameFile(const std::string& from, const std::string& to) {
  // Only from is resolved; to is used exactly as given.
  std::string name = ResolveName(from).value_or(from);
  BeforeChange(Change::Rename);
  return ::rename(name.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string CurrentDirectory() {
  std::vector<char> buf(256);
  // On ERANGE the buffer doubles (256, 512, 1024 and so on); any other failure gives ".".
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

}  // namespace plat
