// What is the same on every host about the file facts: identity and the
// words for the kinds of file.
#include "platform/fileinfo.h"

namespace plat {

bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.kind != FileInfo::kMissing && b.kind != FileInfo::kMissing && a.device == b.device &&
         a.inode == b.inode;
}

const char* KindText(FileInfo::Kind kind) {
  switch (kind) {
    case FileInfo::kMissing: return "missing";
    case FileInfo::kRegular: return "a file";
    case FileInfo::kFolder: return "a folder";
    case FileInfo::kLink: return "a symbolic link";
    case FileInfo::kFifo: return "a FIFO";
    case FileInfo::kDevice: return "a device";
    case FileInfo::kSocket: return "a socket";
    case FileInfo::kOther: break;
  }
  return "not an ordinary file";
}

}  // namespace plat
