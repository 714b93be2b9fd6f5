#include "platform/share.h"

#include <cerrno>

#include "platform/changehook.h"
#include "platform/win/host.h"

namespace plat {
namespace {

DWORD SharingOf(ShareMode share) {
  switch (share) {
    case ShareMode::DenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    // Readers may go on; deletion is shared so that the holder itself can
    // rename the file it holds.
    case ShareMode::DenyWrite: return FILE_SHARE_READ | FILE_SHARE_DELETE;
    case ShareMode::DenyReadWrite: break;
  }
  return 0;
}

// Is the open handle an ordinary file (not a device, a pipe or a folder)?
bool OrdinaryFile(HANDLE h) {
  if (GetFileType(h) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION about{};
  return GetFileInformationByHandle(h, &about) && !(about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int OpenShared(const std::string& path, OpenFor how, ShareMode share, File& out) {
  std::string name = ResolveName(path).value_or(path);
  // The DOS modes are the system's own sharing flags: deny-none lets others
  // read and write, deny-read/write lets nobody else open the file at all.
  // A clash is a sharing violation, which comes back as EACCES.
  const DWORD sharing = SharingOf(share);
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (how) {
    case OpenFor::Read:
      // A holder that shuts everyone else out may write too, as on POSIX
      // (the installer appends to a list it holds so).
      if (share == ShareMode::DenyReadWrite) access |= GENERIC_WRITE;
      break;
    case OpenFor::Create:
      access |= GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      break;
    case OpenFor::Append:
      // Every write goes to the end of the file, as with O_APPEND.
      access |= FILE_APPEND_DATA;
      disposition = OPEN_ALWAYS;
      break;
  }
  if (how != OpenFor::Read) BeforeChange(Change::Create);
  // The sharing is checked before anything happens to the file, so a
  // refused open leaves it as it was; a file to be replaced is emptied only
  // once the open has been granted.
  HANDLE h = CreateFileW(win::Wide(name).c_str(), access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return win::LastErrno();
  if (!OrdinaryFile(h)) {
    CloseHandle(h);
    return EINVAL;
  }
  if (how == OpenFor::Create && !SetEndOfFile(h)) {
    int err = win::LastErrno();
    CloseHandle(h);
    return err;
  }
  return win::Adopt(h, out);
}

int CreateFresh(const std::string& path, ShareMode share, File& out) {
  std::string name = ResolveName(path).value_or(path);
  const std::wstring wide = win::Wide(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    const bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !link) return EISDIR;
    // The name itself goes: a link (a reparse point) is removed, what it
    // names is left alone.  A link to a folder is removed as a folder.
    BeforeChange(Change::Delete);
    const BOOL gone = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str());
    if (!gone && GetLastError() != ERROR_FILE_NOT_FOUND) return win::LastErrno();
  }
  BeforeChange(Change::Create);
  // CREATE_NEW never opens what is there, and with the reparse-point flag a
  // link made in between is not followed: the create fails instead.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, SharingOf(share), nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win::LastErrno();
  return win::Adopt(h, out);
}

}  // namespace plat
