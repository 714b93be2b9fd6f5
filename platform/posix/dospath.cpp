// The DOS drive map's look at the host's folders, POSIX side.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "platform/dosname.h"
#include "platform/dospath.h"
#include "platform/emulator.h"

namespace plat {

HostSyntax HostPathSyntax() { return HostSyntax::Posix; }

std::string HostFolder(const std::string& folder) {
  // As RealPath does, returns folder unchanged when realpath fails.
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return folder;
  std::string out = real;
  free(real);
  return out;
}

bool EntryExists(const std::string& path) {
  struct stat st {};
  // lstat counts a link as present even when it dangles.
  return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> EntryNoCase(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    // When several entries match under SameDosName, the byte-wise smallest wins ("README" before
    // "readme"), so the answer does not depend on readdir's order.
    if (SameDosName(entry, name) && (!best || entry < *best)) best = std::string(entry);
  }
  ::closedir(d);
  return best;
}

std::vector<std::string> SubFolders(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return out;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // stat follows links, so a link to a folder is listed; the sort gives a stable order.
    if (::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) out.push_back(name);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> HomeFolder() {
  const char* home = std::getenv("HOME");
  // An unset HOME and an empty one both give nullopt.
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::string(home);
}

}  // namespace plat
