#include "platform/self.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "platform/files.h"

namespace plat {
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
template <class Try>
std::optional<std::string> WalkPathList(const std::string& list, Try try_dir) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(kPathListSeparator, start);
    if (end == std::string::npos) end = list.size();
    // An empty entry is the current folder.  (Built in one piece: GCC 12
    // warns falsely of overlapping copies when "." is assigned, then appended to.)
    std::string_view entry(list.data() + start, end - start);
    if (entry.empty()) entry = ".";
    std::string dir;
    dir.reserve(entry.size() + 1);
    dir.append(entry);
    if (entry.back() != '/') dir.push_back('/');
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
  auto found = WalkPathList(path != nullptr ? path : "", [&](const std::string& dir) -> std::optional<std::string> {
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

std::optional<std::string> SearchPathList(const std::string& list, const std::string& name) {
  return WalkPathList(list, [&](const std::string& dir) -> std::optional<std::string> {
    auto found = ResolveName(dir + name);
    struct stat st {};
    if (found && stat(found->c_str(), &st) == 0 && S_ISREG(st.st_mode)) return found;
    return std::nullopt;
  });
}

}  // namespace plat
