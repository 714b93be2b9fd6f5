// Appending a part to the target while its check value is worked out.
//
// The bytes go from the part to the target inside the kernel, a chunk at a
// time, never passing through the program.  The check value is taken over
// the target's bytes just written, where they lie (a read-only mapping of
// that range of the target), never over a second read of the part: what
// passes the check is what is in the target, also when the part changes
// while it is copied.  Each chunk is checked as soon as it is copied, on the
// same thread, while its bytes are still in the core's cache: measured, that
// costs less than handing the check to a second core, which has to fetch
// every byte again from memory, and it needs no thread that could fail to
// start.  When the kernel cannot copy between the two files, the part goes
// through a buffer instead (read, check the buffer, write it).  A part or a
// target cut short under the copy or the check is an error, never a short
// copy.  Memory use is at most a few MiB of the target's pages mapped at a
// time and at most one copy buffer, whatever the size of the parts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/copy.h"
#include "platform/files.h"

namespace combine {

struct AppendResult {
  enum Kind {
    kOk,
    kShortPart,      // the part ended before its length: it shrank after the size check
    kGrewPart,       // the part is longer than its length after the copy
    kReadError,      // reading the part failed (err)
    kWriteError,     // writing the target failed (err)
    kTargetChanged,  // the target was cut short by someone else while the part went in
    kNoMemory,       // memory for the copy could not be had
    kStopped,        // the progress callback asked to stop
  } kind = kOk;
  int err = 0;
  std::uint32_t crc = 0;  // the check value of the bytes appended, as the target holds them
};

// How a cut-back of the target to the end of the parts that passed went.
enum class CutBack {
  kDone,     // the target now ends there (it was cut, or already ended there)
  kShorter,  // it was shorter: another program cut it, and it is left as it is
  kFailed,   // the cut failed (err)
};

// Cuts the target back to boundary when it is longer; never lengthens it,
// which would fill with zeros what another program cut away and make the
// file look like parts it does not hold.
CutBack CutBackTo(plat::File& Out, std::int64_t boundary, int& err);

class PartAppender {
 public:
  // Big enough that the per-chunk calls cost little, small enough that the
  // chunk is still in the core's cache when it is checked (measured best
  // among 128 KiB to 1 MiB).
  static constexpr std::size_t kChunk = 256 << 10;
  // How often progress is told.
  static constexpr std::int64_t kReportEvery = 16 << 20;
  // The buffer of a copy through memory.
  static constexpr std::size_t kBuffer = 1 << 20;

  // Told how far the part has gone: bytes of it in the target so far and its
  // length.  Called after every 16 MiB (a few times a second at most on a
  // fast disk) and at the end of the part, the last time with done ==
  // length; not called for an empty part.
  // Answering false stops the append there (kStopped).
  using Progress = std::function<bool(std::int64_t done, std::int64_t length)>;

  // Out must be open for reading and writing, positioned at its end.
  // kernel_copy false copies through memory from the start (for tests; it
  // is chosen by itself when the kernel cannot copy).
  explicit PartAppender(plat::File& Out, bool kernel_copy = true);

  void OnProgress(Progress progress) { progress_ = std::move(progress); }

  // Appends exactly length bytes of In2 (from its start) to the target.
  // Whatever goes wrong, nothing of the part stays in the target; a target
  // found shorter than the earlier parts then is kTargetChanged, and is
  // left as it is.
  AppendResult Append(plat::File& In2, std::int64_t length);

 private:
  AppendResult CopyInKernel(plat::File& In2, std::int64_t length);
  AppendResult CopyThroughMemory(plat::File& In2, std::int64_t length);
  bool Report(std::int64_t done, std::int64_t length);
  // Does the target still end where the next bytes go?  Looked at before
  // each chunk: a target that another program cut short would otherwise
  // take the chunk past its new end, with a hole of zeros where earlier
  // parts were, and the lengths would agree again afterwards.
  bool TargetEndsAt(std::int64_t end) const;

  plat::File& Out_;
  plat::RangeView view_;  // the target, for checking what was copied into it
  std::int64_t out_end_ = 0;  // where the next part lands in the target
  bool kernel_copy_ = true;
  std::vector<unsigned char> copy_buf_;
  Progress progress_;
};

}  // namespace combine
