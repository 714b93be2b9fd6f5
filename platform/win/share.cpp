#include "platform/share.h"

#include <cerrno>

#include "platform/changehook.h"
#include "platform/win/host.h"

namespace plat {

int OpenShared(const std::string& path, OpenFor how, ShareMode share, File& out) {
  std::string name = ResolveName(path).value_or(path);
  // The DOS modes are the system's own sharing flags: deny-none lets others
  // read and write, deny-read/write lets nobody else open the file at all.
  // A clash is a sharing violation, which comes back as EACCES.
  const DWORD sharing = share == ShareMode::DenyNone ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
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
  if (how == OpenFor::Create && !SetEndOfFile(h)) {
    int err = win::LastErrno();
    CloseHandle(h);
    return err;
  }
  return win::Adopt(h, out);
}

}  // namespace plat
