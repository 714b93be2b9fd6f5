#include "platform/copy.h"

#include <cerrno>

#include "platform/changehook.h"
#include "platform/win/host.h"

namespace plat {

// Windows has no copy between two open files inside the kernel: the caller
// is told so and copies through memory.
Result<std::int64_t> CopyChunk(File& in, File& out, std::size_t n) {
  (void)in;
  (void)out;
  (void)n;
  return Failed<std::int64_t>(ENOSYS);
}

// The range is read into a buffer: there is no mapping to look through.
RangeView::~RangeView() = default;

void RangeView::Unmap() {}

int RangeView::Visit(std::int64_t offset, std::int64_t len, RangeVisitor visit, void* context) {
  return VisitRangeByReading(f_, offset, len, visit, context);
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

// Windows' C runtime has no errno value for an exceeded disk quota: there
// a quota reads as a full disk (ENOSPC).
bool CopyTargetFailed(int error) { return error == ENOSPC || error == EFBIG; }

}  // namespace plat
