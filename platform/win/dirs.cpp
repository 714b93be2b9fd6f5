#include "platform/dirs.h"

#include <cerrno>

#include "platform/changehook.h"
#include "platform/win/host.h"

namespace plat {

using win::LastErrno;
using win::Wide;

bool PathExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int MakeDirectory(const std::string& path) {
  BeforeChange(Change::MakeDirectory);
  return CreateDirectoryW(Wide(path).c_str(), nullptr) ? 0 : LastErrno();
}

bool IsEmptyDirectory(const std::string& path) {
  auto found = ResolveName(path);
  if (!found || !IsDirectory(*found)) return false;
  std::string pattern = *found;
  if (!pattern.empty() && !win::IsSeparator(static_cast<wchar_t>(pattern.back()))) pattern += '\\';
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileExW(Wide(pattern + "*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                   nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool empty = true;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") {
      empty = false;
      break;
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return empty;
}

int RemoveEmptyDirectory(const std::string& path) {
  std::string name = ResolveName(path).value_or(path);
  BeforeChange(Change::Delete);
  return RemoveDirectoryW(Wide(name).c_str()) ? 0 : LastErrno();
}

int RenameFile(const std::string& from, const std::string& to) {
  std::string name = ResolveName(from).value_or(from);
  BeforeChange(Change::Rename);
  return MoveFileExW(Wide(name).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : LastErrno();
}

std::string CurrentDirectory() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
    if (n == 0) return ".";
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n);
  }
  // "C:\" keeps its separator; any other folder goes without one.
  if (buf.size() > 3 && win::IsSeparator(buf.back())) buf.pop_back();
  return win::Utf8(buf);
}

int TruncateFile(File& file, std::int64_t length) { return file.Truncate(length); }

}  // namespace plat
