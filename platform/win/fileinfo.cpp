#include "platform/fileinfo.h"

#include <cerrno>

#include "platform/win/host.h"

namespace plat {

using win::LastErrno;
using win::Wide;

namespace {

// The kind, size and identity of an open handle.
FileInfo FromHandle(HANDLE h, DWORD attributes) {
  FileInfo info;
  switch (GetFileType(h)) {
    case FILE_TYPE_CHAR: info.kind = FileInfo::kDevice; return info;
    case FILE_TYPE_PIPE: info.kind = FileInfo::kFifo; return info;
    case FILE_TYPE_DISK: break;
    default: info.kind = FileInfo::kOther; return info;
  }
  BY_HANDLE_FILE_INFORMATION about{};
  if (!GetFileInformationByHandle(h, &about)) {
    info.err = LastErrno();
    return info;
  }
  attributes = about.dwFileAttributes | (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    info.kind = FileInfo::kLink;
  else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    info.kind = FileInfo::kFolder;
  else
    info.kind = FileInfo::kRegular;
  info.size = static_cast<std::int64_t>((std::uint64_t{about.nFileSizeHigh} << 32) | about.nFileSizeLow);
  info.allocated = info.size;
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard))
    info.allocated = standard.AllocationSize.QuadPart;
  info.links = about.nNumberOfLinks;
  info.device = about.dwVolumeSerialNumber;
  info.inode = (std::uint64_t{about.nFileIndexHigh} << 32) | about.nFileIndexLow;
  return info;
}

}  // namespace

FileInfo Inspect(const std::string& path, bool follow) {
  FileInfo info;
  auto found = ResolveName(path);
  if (!found) {
    info.err = ENOENT;
    return info;
  }
  const std::wstring name = Wide(*found);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    info.err = LastErrno();
    return info;
  }
  // A link (a reparse point) is looked at itself unless followed; a folder
  // opens only with backup semantics.  No access is asked for: only the
  // attributes are read.
  const bool link = !follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (link ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    info.err = LastErrno();
    return info;
  }
  info = FromHandle(h, link ? attributes : 0);
  CloseHandle(h);
  return info;
}

FileInfo InspectOpen(const File& f) { return FromHandle(win::HandleOf(f), 0); }

LinkFacts LookAtLink(const std::string& path) {
  // Making a symbolic link on Windows takes a privilege (or developer mode)
  // that a board's user does not have: a link there is the operator's own.
  LinkFacts facts;
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  facts.link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  return facts;
}

int OpenRegular(const std::string& path, File& out) {
  auto found = ResolveName(path);
  if (!found) return ENOENT;
  const std::wstring name = Wide(*found);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EINVAL;
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastErrno();
  // What was opened is looked at again: a device or a pipe under the name
  // is refused before anything is read from it.
  if (FromHandle(h, 0).kind != FileInfo::kRegular) {
    CloseHandle(h);
    return EINVAL;
  }
  return win::Adopt(h, out);
}

std::optional<std::int64_t> FreeSpace(const std::string& dir) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(Wide(dir.empty() ? "." : dir).c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return static_cast<std::int64_t>(available.QuadPart);
}

int ChangeDirectory(const std::string& dir) { return SetCurrentDirectoryW(Wide(dir).c_str()) ? 0 : LastErrno(); }

}  // namespace plat
