#include "platform/dirs.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/changehook.h"

namespace plat {

bool PathExists(const std::string& path) {
  auto found = ResolveName(path);
  struct stat st {};
  return found && stat(found->c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  auto found = ResolveName(path);
  struct stat st {};
  return found && stat(found->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int MakeDirectory(const std::string& path) {
  BeforeChange(Change::MakeDirectory);
  return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int RenameFile(const std::string& from, const std::string& to) {
  std::string name = ResolveName(from).value_or(from);
  BeforeChange(Change::Rename);
  return ::rename(name.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string CurrentDirectory() {
  std::vector<char> buf(256);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

int TruncateFile(File& file, std::int64_t length) {
  BeforeChange(Change::Truncate);
  return ::ftruncate(file.fd(), static_cast<off_t>(length)) == 0 ? 0 : errno;
}

}  // namespace plat
