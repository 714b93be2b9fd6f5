#include "platform/self.h"

#include <string_view>

#include "platform/files.h"
#include "platform/win/host.h"

namespace plat {

const char kPathListSeparator = ';';
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "C:\...", "C:/...", "\\server\..." or "\..." (the current drive's root).
bool IsRooted(std::string_view path) {
  if (!path.empty() && IsSeparator(path[0])) return true;
  return path.size() >= 2 && path[1] == ':';
}

}  // namespace

std::string ProgramPath(const char* argv0) {
  // The system knows which file it started, whatever argv0 says.
  (void)argv0;
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return argv0 != nullptr ? argv0 : "";
    if (n < buf.size()) {
      buf.resize(n);
      return win::Utf8(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

std::string ProgramDir(const char* argv0) {
  std::string path = ProgramPath(argv0);
  auto sep = path.find_last_of("\\/");
  return sep == std::string::npos ? std::string(".\\") : path.substr(0, sep + 1);
}

std::optional<std::string> SearchPathList(const std::string& list, const std::string& name,
                                          const std::string& cwd) {
  std::size_t at = 0;
  while (at <= list.size()) {
    // One entry, up to a ';' outside quotes; a folder whose name holds a
    // ';' is written in quotes, which are not part of it.
    std::string entry;
    bool quoted = false;
    for (; at < list.size() && (quoted || list[at] != kPathListSeparator); ++at) {
      if (list[at] == '"') {
        quoted = !quoted;
      } else {
        entry += list[at];
      }
    }
    ++at;
    std::string dir;
    if (entry.empty()) {
      dir = cwd.empty() ? std::string(".") : cwd;
    } else if (!IsRooted(entry) && !cwd.empty()) {
      dir = cwd + "\\" + entry;
    } else {
      dir = entry;
    }
    if (!IsSeparator(dir.back())) dir.push_back('\\');
    if (auto found = ResolveName(dir + name)) return found;
  }
  return std::nullopt;
}

}  // namespace plat
