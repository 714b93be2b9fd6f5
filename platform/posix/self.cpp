#include "platform/self.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "platform/files.h"

namespace plat {

const char kPathListSeparator = ':';
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string Absolute(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string out = real;
  free(real);
  return out;
}

// The first answer that try_dir gives for a folder of the list, in order.
// An empty entry is the current folder, and a relative one lies below it:
// cwd, or the process's own when cwd is empty.
template <class Try>
std::optional<std::string> WalkPathList(const std::string& list, const std::string& cwd, Try try_dir) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(kPathListSeparator, start);
    if (end == std::string::npos) end = list.size();
    std::string_view entry(list.data() + start, end - start);
    std::string dir;
    if (entry.empty()) {
      dir = cwd.empty() ? std::string(".") : cwd;
    } else if (entry.front() != '/' && !cwd.empty()) {
      dir = cwd + "/" + std::string(entry);
    } else {
      dir = std::string(entry);
    }
    if (dir.back() != '/') dir.push_back('/');
    if (auto found = try_dir(dir)) return found;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::string ProgramPath(const char* argv0) {
  // The kernel knows which file it started; that beats any guess from argv0.
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) break;
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
  std::string name = argv0 != nullptr ? argv0 : "";
  if (name.find('/') != std::string::npos) return Absolute(name);
  const char* path = getenv("PATH");
  auto found = WalkPathList(path != nullptr ? path : "", "", [&](const std::string& dir) -> std::optional<std::string> {
    if (IsExecutableFile(dir + name)) return dir + name;
    return std::nullopt;
  });
  return Absolute(found.value_or(name));
}

std::string ProgramDir(const char* argv0) {
  std::string path = ProgramPath(argv0);
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::optional<std::string> SearchPathList(const std::string& list, const std::string& name,
                                          const std::string& cwd) {
  return WalkPathList(list, cwd, [&](const std::string& dir) { return ResolveName(dir + name); });
}

}  // namespace plat
