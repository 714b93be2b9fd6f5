// Windows has no owner, group and permission bits to hand on: a file or
// folder made in a folder takes that folder's inherited access rules, which
// is what the board's own programs get too.  Only the read-only attribute
// is read, as the write bits of the mode.
#include "platform/ownership.h"

#include <windows.h>

#include <cerrno>

#include "platform/changehook.h"
#include "platform/dirs.h"
#include "platform/win/host.h"

namespace plat {

using win::LastErrno;
using win::Wide;

std::optional<Ownership> OwnershipOf(const std::string& path) {
  const DWORD attrs = GetFileAttributesW(Wide(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    LastErrno();
    return std::nullopt;
  }
  unsigned mode = (attrs & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u;
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) mode |= 0111u;
  return Ownership{0, 0, mode};
}

bool RunningAsRoot() { return false; }

int GiveOwnership(File& file, const Ownership& owner) {
  (void)file;
  (void)owner;
  return 0;
}

int MakeDirectoryOwned(const std::string& path) { return MakeDirectory(path); }

int CheckFolderWritable(const std::string& dir) {
  const DWORD attrs = GetFileAttributesW(Wide(dir).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return LastErrno();
  if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
  // The access rules decide, and only trying tells: a file of a name of
  // its own, gone again as soon as it is closed.
  std::wstring probe = Wide(dir);
  if (!probe.empty() && !win::IsSeparator(probe.back())) probe += L'\\';
  probe += L"~vanstow" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastErrno();
  CloseHandle(h);
  return 0;
}

}  // namespace plat
