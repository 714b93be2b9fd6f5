#include "platform/files.h"

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/changehook.h"
#include "platform/win/host.h"

namespace plat {

using win::HandleOf;
using win::LastErrno;
using win::Wide;

int File::CloseDescriptor(int fd) { return ::_close(fd) == 0 ? 0 : errno; }

namespace {

// ReadFile takes at most 4 GiB - 1 at a time; a block of 1 GiB keeps well
// inside it.
constexpr std::size_t kMaxIo = std::size_t{1} << 30;

// Reads until n bytes are in or the file ends, from offset when at >= 0
// (the file position is then put back), else from the file position.
Result<std::int64_t> ReadFully(HANDLE h, void* buf, std::size_t n, std::int64_t at) {
  LARGE_INTEGER kept{};
  if (at >= 0) {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(h, zero, &kept, FILE_CURRENT)) return Failed<std::int64_t>(LastErrno());
  }
  auto* p = static_cast<unsigned char*>(buf);
  std::size_t done = 0;
  int err = 0;
  while (done < n) {
    DWORD got = 0;
    OVERLAPPED where{};
    OVERLAPPED* place = nullptr;
    if (at >= 0) {
      const auto offset = static_cast<std::uint64_t>(at) + done;
      where.Offset = static_cast<DWORD>(offset & 0xffffffffu);
      where.OffsetHigh = static_cast<DWORD>(offset >> 32);
      place = &where;
    }
    if (!ReadFile(h, p + done, static_cast<DWORD>(std::min(n - done, kMaxIo)), &got, place)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      err = LastErrno();
      break;
    }
    if (got == 0) break;
    done += got;
  }
  if (at >= 0) SetFilePointerEx(h, kept, nullptr, FILE_BEGIN);
  if (err != 0) return Failed<std::int64_t>(err);
  return {static_cast<std::int64_t>(done)};
}

bool IsHiddenName(const wchar_t* name) { return name[0] == L'.'; }

// The folder part of path, with its separator ("" for none), and the last
// component.
void SplitPath(const std::string& path, std::string& dir, std::string& base) {
  auto sep = path.find_last_of("\\/");
  if (sep == std::string::npos && path.size() >= 2 && path[1] == ':') sep = 1;
  if (sep == std::string::npos) {
    dir.clear();
    base = path;
  } else {
    dir = path.substr(0, sep + 1);
    base = path.substr(sep + 1);
  }
}

}  // namespace

Result<std::int64_t> File::Read(void* buf, std::size_t n) { return ReadFully(HandleOf(*this), buf, n, -1); }

Result<std::int64_t> File::ReadAt(void* buf, std::size_t n, std::int64_t offset) {
  if (offset < 0) return Failed<std::int64_t>(EINVAL);
  return ReadFully(HandleOf(*this), buf, n, offset);
}

int File::WriteAll(const void* buf, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(buf);
  HANDLE h = HandleOf(*this);
  while (n > 0) {
    BeforeChange(Change::Write);
    DWORD put = 0;
    if (!WriteFile(h, p, static_cast<DWORD>(std::min(n, kMaxIo)), &put, nullptr)) return LastErrno();
    if (put == 0) return ENOSPC;
    p += put;
    n -= put;
  }
  return 0;
}

int File::Seek(std::int64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  return SetFilePointerEx(HandleOf(*this), to, nullptr, FILE_BEGIN) ? 0 : LastErrno();
}

int File::Truncate(std::int64_t length) {
  BeforeChange(Change::Truncate);
  FILE_END_OF_FILE_INFO eof{};
  eof.EndOfFile.QuadPart = length;
  return SetFileInformationByHandle(HandleOf(*this), FileEndOfFileInfo, &eof, sizeof eof) ? 0 : LastErrno();
}

int File::Sync() {
  BeforeChange(Change::Sync);
  return FlushFileBuffers(HandleOf(*this)) ? 0 : LastErrno();
}

Result<std::int64_t> File::Length() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(HandleOf(*this), &size)) return Failed<std::int64_t>(LastErrno());
  return {size.QuadPart};
}

std::vector<std::string> FindAll(const std::string& dir, std::string_view pattern) {
  std::string prefix = dir;
  if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\') prefix += '\\';
  // Every entry is listed and WildMatch decides: the system's own patterns
  // also match the short 8.3 names (its "*.CTL" takes "X.CTLX" through
  // "X~1.CTL") and read '?' and '.' in ways of their own.
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW(Wide(prefix + "*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::vector<std::string> names;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (IsHiddenName(found.cFileName)) continue;
    std::string name = win::Utf8(found.cFileName);
    if (WildMatch(pattern, name)) names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> FindFirst(const std::string& dir, std::string_view pattern) {
  std::vector<std::string> names = FindAll(dir, pattern);
  if (names.empty()) return std::nullopt;
  return names.front();
}

std::optional<std::string> ResolveName(const std::string& path) {
  // Windows finds a name regardless of case by itself; the answer carries
  // the name as the folder holds it.
  std::string dir, base;
  SplitPath(path, dir, base);
  if (base.empty() || base == "." || base == ".." || base.find_first_of("*?") != std::string::npos) {
    if (GetFileAttributesW(Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return path;
  }
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW(Wide(path).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  return dir + win::Utf8(found.cFileName);
}

int OpenExisting(const std::string& path, File& out) {
  auto found = ResolveName(path);
  if (!found) return ENOENT;
  HANDLE h = CreateFileW(Wide(*found).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastErrno();
  return win::Adopt(h, out);
}

int CreateEmpty(const std::string& path, File& out) {
  // A file that answers to the name in another letter case is the one
  // replaced: the system itself keeps one file per name, whatever its case.
  BeforeChange(Change::Create);
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastErrno();
  if (!SetEndOfFile(h)) {
    int err = LastErrno();
    CloseHandle(h);
    return err;
  }
  return win::Adopt(h, out);
}

int Delete(const std::string& path) {
  auto found = ResolveName(path);
  if (!found) return ENOENT;
  BeforeChange(Change::Delete);
  return DeleteFileW(Wide(*found).c_str()) ? 0 : LastErrno();
}

}  // namespace plat
