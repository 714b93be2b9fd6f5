#include "platform/runlock.h"

#include <cerrno>

#include "platform/fileinfo.h"
#include "platform/win/host.h"

namespace plat {

int HoldForRun(const std::string& path, File& out) {
  auto found = ResolveName(path);
  if (!found) return ENOENT;
  const std::wstring name = win::Wide(*found);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return win::LastErrno();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EINVAL;
  // Shared for deletion only: another run's open for reading is a sharing
  // violation, while this run may still delete the file at its end.
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? EBUSY : win::LastErrno();
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return EINVAL;
  }
  return win::Adopt(h, out);
}

}  // namespace plat
