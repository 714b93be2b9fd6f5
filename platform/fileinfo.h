// What a name in a folder is, before anything is opened: the kind of file,
// its size and identity; opening a file only when it is an ordinary one; the
// free space of a folder's file system.  For the combiner, which must never
// follow a link where it writes nor block on a pipe or a device where it
// reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

namespace plat {

struct FileInfo {
  enum Kind { kMissing, kRegular, kFolder, kLink, kFifo, kDevice, kSocket, kOther } kind = kMissing;
  int err = 0;                 // why it could not be looked at (kind kMissing, err not ENOENT)
  std::int64_t size = 0;       // length in bytes
  std::int64_t allocated = 0;  // bytes the file system has given it
  std::uint64_t links = 0;     // names that the file has
  std::uint64_t device = 0, inode = 0;
};

// Looks at the file found under path (ResolveName).  With follow false a
// symbolic link is reported as kLink, not as what it points to.
FileInfo Inspect(const std::string& path, bool follow);

// Looks at the file open as f (its kind, size and identity).
FileInfo InspectOpen(const File& f);

// A symbolic link and whether it may be followed, by the rule that the
// kernel's protected_symlinks applies in sticky folders: a link is followed
// only when it belongs to the user running the program or to the owner of
// the file it leads to.  Every link of a chain is held to it (the file at
// its end decides whose links count).  A dangling link counts only when it
// belongs to the user running the program.  On Windows, where making a link
// takes a privilege that a board's user does not have, every link is taken
// as the operator's own.
struct LinkFacts {
  bool link = false;     // path itself is a symbolic link
  bool trusted = true;   // it may be followed (always, when not a link)
  std::string owner;     // the user who owns the first link found untrusted (a name, else the number)
  std::string target;    // what that link holds (where it points), as written in it
};
LinkFacts LookAtLink(const std::string& path);

// Are the two the same file (the same device and inode)?
bool SameFile(const FileInfo& a, const FileInfo& b);

// A few words for a kind that is not an ordinary file: "a folder", "a FIFO".
const char* KindText(FileInfo::Kind kind);

// Opens the file found under path for reading when it is an ordinary file;
// anything else is refused with EINVAL (never waiting for a writer of a pipe
// or for a device).  0 or an errno value.
int OpenRegular(const std::string& path, File& out);

// The bytes that may still be written on the file system of dir.
std::optional<std::int64_t> FreeSpace(const std::string& dir);

// Makes dir the current folder; 0 or an errno value.
int ChangeDirectory(const std::string& dir);

}  // namespace plat
