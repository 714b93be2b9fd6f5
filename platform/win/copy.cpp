#include "platform/copy.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/changehook.h"
#include "platform/win/host.h"

namespace plat {

// Windows has no copy between two open files inside the kernel: the caller
// is told so and copies through memory.
std::int64_t CopyChunk(File& in, File& out, std::size_t n) {
  (void)in;
  (void)out;
  (void)n;
  errno = ENOSYS;
  return -1;
}

// The range is read into a buffer a block at a time: a file that ends
// before the range does reads short, and one cut short while a block was
// visited is caught by its length afterwards.
int VisitRange(File& f, std::int64_t offset, std::int64_t len, RangeVisitor visit, void* context) {
  if (len <= 0) return 0;
  std::vector<unsigned char> buf(static_cast<std::size_t>(std::min<std::int64_t>(len, 256 << 10)));
  while (len > 0) {
    auto n = static_cast<std::size_t>(std::min<std::int64_t>(len, static_cast<std::int64_t>(buf.size())));
    std::int64_t got = f.ReadAt(buf.data(), n, offset);
    if (got < 0) return errno;
    if (got != static_cast<std::int64_t>(n)) return EFAULT;
    visit(context, buf.data(), n);
    std::int64_t now = f.Length();
    if (now < 0) return errno;
    if (now < offset + got) return EFAULT;
    offset += got;
    len -= got;
  }
  return 0;
}

int SyncToDisk(const std::string& path) {
  auto found = ResolveName(path);
  if (!found) return ENOENT;
  // FlushFileBuffers wants a handle open for writing.  The folder's entry
  // needs no flush of its own: the file system logs it.
  HANDLE h = CreateFileW(win::Wide(*found).c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win::LastErrno();
  BeforeChange(Change::Sync);
  int err = FlushFileBuffers(h) ? 0 : win::LastErrno();
  if (!CloseHandle(h) && err == 0) err = win::LastErrno();
  return err;
}

}  // namespace plat
