/*
 * Windows side of the folder operations: tests for existence and kind, making, checking and
 * removing folders, renaming, the current folder, and the real path and identity of files. Each
 * call that changes the disk calls BeforeChange with the kind of change before the system call,
 * and failures come back as errno values from LastErrno. Removing, renaming and the empty-folder
 * check first look the name up with ResolveName, so that the name is used as the folder stores it.
 * Identity compares the volume serial number and file index, read through a handle opened with
 * OpenForInfo.
 */
#include "platform/dirs.h"

#include <cerrno>

#include "platform/changehook.h"
#include "platform/win/host.h"

namespace plat {

const char* const kHostSeparators = "\\/";

using win::LastErrno;
using win::Wide;

// Any failure of GetFileAttributesW, including one caused by access, reads as absent.
bool PathExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int MakeDirectory(const std::string& path) {
  // BeforeChange runs even when the creation then fails.
  BeforeChange(Change::MakeDirectory);
  return CreateDirectoryW(Wide(path).c_str(), nullptr) ? 0 : LastErrno();
}

bool IsEmptyDirectory(const std::string& path) {
  auto found = ResolveName(path);
  if (!found || !IsDirectory(*found)) return false;
  std::string pattern = *found;
  // A path already ending in a separator, such as "C:\", gets no second one before the "*".
  if (!pattern.empty() && !win::IsSeparator(static_cast<wchar_t>(pattern.back()))) pattern += '\\';
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileExW(Wide(pattern + "*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                   nullptr, 0);
  // A folder that cannot be searched is reported as not empty.
  if (search == INVALID_HANDLE_VALUE) return false;
  bool empty = true;
  do {
    const std::wstring name = entry.cFileName;
    // Only "." and ".." are passed over; the first other entry ends the search.
    if (name != L"." && name != L"..") {
      empty = false;
      break;
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return empty;
}

int RemoveEmptyDirectory(const std::string& path) {
  // When ResolveName finds nothing, the given path is used, so the system reports the error
  // itself.
  std::string name = ResolveName(path).value_or(path);
  BeforeChange(Change::Delete);
  return RemoveDirectoryW(Wide(name).c_str()) ? 0 : LastErrno();
}

int RenameFile(const std::string& from, const std::string& to) {
  std::string name = ResolveName(from).value_or(from);
  BeforeChange(Change::Rename);
  // MOVEFILE_REPLACE_EXISTING lets an existing target be replaced.
  return MoveFileExW(Wide(name).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : LastErrno();
}

std::string CurrentDirectory() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    // The call returns the length without the terminator when the buffer is large enough, and
    // otherwise the size needed with the terminator. For example, a 300-character folder first
    // returns 301 with a 260-character buffer, and 300 on the second pass.
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
    // If the call fails, "." is returned.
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

// Links and the identity of files: a symbolic link or junction is a reparse
// point; a file's identity is its volume and file index.
namespace {

// The file or folder path names, links followed, opened for its
// attributes only; INVALID_HANDLE_VALUE when it cannot be.
HANDLE OpenForInfo(const std::string& path) {
  // Asking for no access, with backup semantics, lets both files and folders be opened just to
  // read their information.
  return CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool IsSymbolicLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string RealPath(const std::string& path) {
  HANDLE h = OpenForInfo(path);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::wstring buf(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  // If the buffer is too small, the call returns the size needed, terminator included, and is made
  // once more.
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(h);
  // On any failure the path comes back unchanged.
  if (n == 0 || n >= buf.size()) return path;
  buf.resize(n);
  // The system's long form back to the usual one: \\?\C:\x is C:\x,
  // \\?\UNC\server\share is \\server\share.
  if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    // "\\?\UNC\server\share" loses its first seven characters, leaving "\server\share", and one
    // backslash is put back, giving "\\server\share".
    buf.erase(0, 7);
    buf.insert(0, L"\\");
  } else if (buf.rfind(L"\\\\?\\", 0) == 0) {
    // "\\?\C:\x" becomes "C:\x".
    buf.erase(0, 4);
  }
  return win::Utf8(buf);
}

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  HANDLE ha = OpenForInfo(a);
  if (ha == INVALID_HANDLE_VALUE) return false;
  const bool got_a = GetFileInformationByHandle(ha, &ia) != FALSE;
  CloseHandle(ha);
  HANDLE hb = OpenForInfo(b);
  if (hb == INVALID_HANDLE_VALUE) return false;
  const bool got_b = GetFileInformationByHandle(hb, &ib) != FALSE;
  CloseHandle(hb);
  // Both information reads must succeed; a failure on either side reads as different files.
  return got_a && got_b && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace plat
