// Links and the identity of files on Windows: a symbolic link or junction
// is a reparse point; a file's identity is its volume and file index.
#include <windows.h>

#include "platform/dirs.h"
#include "platform/win/host.h"

namespace plat {
namespace {

using win::Wide;

// The file or folder path names, links followed, opened for its
// attributes only; INVALID_HANDLE_VALUE when it cannot be.
HANDLE OpenForInfo(const std::string& path) {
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
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(h);
  if (n == 0 || n >= buf.size()) return path;
  buf.resize(n);
  // The system's long form back to the usual one: \\?\C:\x is C:\x,
  // \\?\UNC\server\share is \\server\share.
  if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    buf.erase(0, 7);
    buf.insert(0, L"\\");
  } else if (buf.rfind(L"\\\\?\\", 0) == 0) {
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
  return got_a && got_b && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace plat
