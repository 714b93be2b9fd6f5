// The DOS drive map's look at the host's folders, Windows side.  Names are
// found regardless of case by the system itself; a POSIX folder (under
// wine) is turned into the Windows path of the same folder.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "platform/dospath.h"
#include "platform/emulator.h"
#include "platform/win/host.h"

namespace plat {
namespace {

using win::Utf8;
using win::Wide;

std::string FullPath(const std::string& path) {
  std::wstring wide = Wide(path);
  // The first call, with no buffer, returns the size needed including the terminator. The second
  // returns the length without it, so any failure or overrun leaves the path as given.
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring buf(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, buf.data(), nullptr);
  if (n == 0 || n >= buf.size()) return path;
  buf.resize(n);
  return Utf8(buf);
}

// Wine's own name for a POSIX path (wine_get_dos_file_name), when the
// program runs under wine.
std::optional<std::string> WineDosName(const std::string& posix) {
  using Convert = WCHAR*(CDECL*)(LPCSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return std::nullopt;
  // Looked up at run time because only wine's kernel32 has this entry; elsewhere the result is
  // nullopt and FullPath handles the folder.
  auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
  if (convert == nullptr) return std::nullopt;
  WCHAR* name = convert(posix.c_str());
  if (name == nullptr) return std::nullopt;
  std::string out = Utf8(name);
  // The name is copied into out before it is freed with HeapFree from the process heap.
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

}  // namespace

HostSyntax HostPathSyntax() { return HostSyntax::Windows; }

std::string HostFolder(const std::string& folder) {
  // Only a path starting with a single '/' is taken as POSIX; "//" or "/\" at the start is left to
  // FullPath. When wine cannot convert the path, FullPath is used instead.
  if (folder.size() >= 1 && folder[0] == '/' && !(folder.size() >= 2 && IsSep(folder[1]))) {
    if (auto name = WineDosName(folder)) return TrimFolder(*name);
  }
  return TrimFolder(FullPath(folder));
}

bool EntryExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::optional<std::string> EntryNoCase(const std::string& dir, std::string_view name) {
  std::string pattern = dir;
  if (!pattern.empty() && !IsSep(pattern.back())) pattern += '\\';
  pattern += name;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW(Wide(pattern).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  // The result is the bare entry name as the folder spells it, not joined to dir.
  return Utf8(found.cFileName);
}

std::vector<std::string> SubFolders(const std::string& dir) {
  std::string prefix = dir;
  if (!prefix.empty() && !IsSep(prefix.back())) prefix += '\\';
  WIN32_FIND_DATAW found{};
  HANDLE search =
      FindFirstFileExW(Wide(prefix + "*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  std::vector<std::string> out;
  if (search == INVALID_HANDLE_VALUE) return out;
  do {
    // Only folders are kept, "." and ".." are dropped, and the list is sorted by byte value.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    std::string name = Utf8(found.cFileName);
    if (name == "." || name == "..") continue;
    out.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> HomeFolder() {
  // USERPROFILE is tried first, then HOME; an empty value counts as unset.
  for (const char* name : {"USERPROFILE", "HOME"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::string(value);
  }
  return std::nullopt;
}

}  // namespace plat
