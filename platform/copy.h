// Copying between files inside the kernel, without bringing the bytes up
// into the program; looking at what a file holds in place, without copying
// it out; and putting a file on the disk itself.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace plat {

// Copies up to n bytes from in's file position to out's, moving both; the
// count copied (0 at the end of in), or the error.  ENOSYS, EXDEV, EINVAL
// or EOPNOTSUPP means the kernel cannot copy between these two files: copy
// through memory instead.  Windows always says ENOSYS.
Result<std::int64_t> CopyChunk(File& in, File& out, std::size_t n);

// Did CopyChunk fail only because the kernel cannot copy these files?
bool CopyNotSupported(int error);

// Did CopyChunk fail on the side of the file written to (a full disk, a
// file grown past what the system allows, an exceeded quota)?  The kernel
// does not say which side failed; these errors are always the target's.
bool CopyTargetFailed(int error);

// Reads the next n bytes of in for a copy through memory, as File::Read.
Result<std::int64_t> ReadChunk(File& in, void* buf, std::size_t n);

// Hands the bytes of f from offset, len of them, to visit as the file holds
// them now, in pieces in order.  Through a read-only mapping where the system
// gives one, so nothing is copied; otherwise read into a buffer.  A file
// shorter than the range, also one cut short under the visit (which a
// mapping would otherwise turn into SIGBUS), gives EFAULT; a read error its
// errno value; 0 when every byte was visited.  visit must not leave by an
// exception, and holds nothing that needs cleaning up when a fault cuts it
// short.  f must be open for reading.  Throws std::bad_alloc only when it
// has to read and cannot get its buffer.
using RangeVisitor = void (*)(void* context, const unsigned char* bytes, std::size_t n);
int VisitRange(File& f, std::int64_t offset, std::int64_t len, RangeVisitor visit, void* context);

// VisitRange for one file, range after range, cheaply: one read-only mapping
// of a stretch of the file serves many visits instead of a mapping made and
// removed for each range.  A visit's touch takes the pages in (the system
// takes some of their neighbours along) and they are let go right after, so
// the program's memory grows by about one range, never by more than the
// stretch.  Visit has VisitRange's results.  The file must stay open while
// the view lives.
class RangeView {
 public:
  // The stretch mapped at a time, rounded up to whole pages: the most of
  // the file the program can hold at once.
  static constexpr std::int64_t kStretch = std::int64_t{4} << 20;

  explicit RangeView(File& f, std::int64_t stretch = kStretch) : f_(f), stretch_(stretch) {}
  ~RangeView();
  RangeView(const RangeView&) = delete;
  RangeView& operator=(const RangeView&) = delete;

  int Visit(std::int64_t offset, std::int64_t len, RangeVisitor visit, void* context);

 private:
  void Unmap();

  File& f_;
  std::int64_t stretch_;
  void* map_ = nullptr;  // the stretch mapped now, if any
  std::int64_t map_start_ = 0;
  std::int64_t map_len_ = 0;
  bool guarded_ = false;  // a cut-short file's fault is caught while the view lives
};

// VisitRange without a mapping: the range read into a buffer a block at a
// time, the same results (EFAULT for a file that ends before the range or is
// cut short under a visit).  Where a host has no mapping, or a map fails.
int VisitRangeByReading(File& f, std::int64_t offset, std::int64_t len, RangeVisitor visit, void* context);

// Puts the file at path and its entry in its folder on the disk itself
// (fsync of both), so neither is lost in a crash after this; 0 or an errno
// value (a write-back error that surfaces only now included).
int SyncToDisk(const std::string& path);

}  // namespace plat
