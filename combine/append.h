// Appending a part to the target while its check value is worked out.
//
// The bytes go from the part to the target inside the kernel, a chunk at a
// time; the check value is taken over the bytes as they stand in the target,
// read back chunk by chunk on a second thread while the next chunk is being
// copied.  So what is checked is exactly what was written, and the two cores
// each do one half of the work.  When the kernel cannot copy between the two
// files, the chunk goes through memory instead.  Memory use is one read-back
// buffer and one copy buffer, whatever the size of the parts.
#pragma once

#include <cstdint>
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
    kCheckError,  // reading the target back failed (err)
  } kind = kOk;
  int err = 0;
  std::uint32_t crc = 0;  // the check value of the bytes appended
};

class PartAppender {
 public:
  // Out must be open for reading and writing, positioned at its end.
  // kernel_copy false copies through memory from the start (for tests; it
  // is chosen by itself when the kernel cannot copy).
  explicit PartAppender(plat::File& Out, bool kernel_copy = true);

  // Appends exactly length bytes of In2 (from its start) to the target.
  // Whatever goes wrong, nothing of the part stays in the target.
  AppendResult Append(plat::File& In2, std::int64_t length);

 private:
  AppendResult AppendBytes(plat::File& In2, std::int64_t length);

  plat::File& Out_;
  std::int64_t out_end_ = 0;  // where the next part lands in the target
  bool kernel_copy_ = true;
  std::vector<unsigned char> copy_buf_;
  std::vector<unsigned char> check_buf_;
};

}  // namespace combine
