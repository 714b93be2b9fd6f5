// Appending a part to the target while its check value is worked out.
//
// The bytes go from the part to the target inside the kernel, a chunk at a
// time, never passing through the program; the check value is taken on a
// second thread, which reads the chunk just copied again (from the page
// cache, a block at a time) while the kernel copies the next one.  So one
// core copies, the other checks, and every byte is checked.  A part cut short
// under the copy or the check is an error, never a short copy.  When the
// kernel cannot copy between the two files, the part goes through a buffer
// instead (read, check, write).  Memory use is one check block and at most
// one copy buffer, whatever the size of the parts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace combine {

struct AppendResult {
  enum Kind {
    kOk,
    kShortPart,   // the part ended before its length: it shrank after the size check
    kGrewPart,    // the part is longer than its length after the copy
    kReadError,   // reading the part failed (err)
    kWriteError,  // writing the target failed (err)
    kStopped,     // the progress callback asked to stop
  } kind = kOk;
  int err = 0;
  std::uint32_t crc = 0;  // the check value of the bytes appended
};

class PartAppender {
 public:
  // Big enough that the per-chunk costs vanish, small enough that the last
  // chunk of a part, whose check cannot overlap a copy, is short.
  static constexpr std::size_t kChunk = 16 << 20;
  static constexpr std::size_t kCheckBlock = 256 << 10;  // stays in the second core's cache

  // Out must be open for reading and writing, positioned at its end.
  // kernel_copy false copies through memory from the start (for tests; it
  // is chosen by itself when the kernel cannot copy).
  explicit PartAppender(plat::File& Out, bool kernel_copy = true);

  // Appends exactly length bytes of In2 (from its start) to the target.
  // Whatever goes wrong, nothing of the part stays in the target.
  AppendResult Append(plat::File& In2, std::int64_t length);

  // Told, on the copying thread, after each chunk of a part how many of its
  // bytes are in the target; answering false stops the append (kStopped).
  using Progress = std::function<bool(std::int64_t copied, std::int64_t length)>;
  void SetProgress(Progress progress) { progress_ = std::move(progress); }

 private:
  AppendResult CopyInKernel(plat::File& In2, std::int64_t length);
  AppendResult CopyThroughMemory(plat::File& In2, std::int64_t length);

  plat::File& Out_;
  std::int64_t out_end_ = 0;  // where the next part lands in the target
  bool kernel_copy_ = true;
  std::vector<unsigned char> copy_buf_;
  std::vector<unsigned char> check_buf_;
  Progress progress_;
};

}  // namespace combine
