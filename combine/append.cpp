#include "combine/append.h"

#include <algorithm>
#include <cerrno>
#include <future>

#include "combine/crc32.h"
#include "platform/copy.h"

namespace combine {
namespace {

struct Checked {
  std::uint32_t crc = 0;
  int err = 0;  // EFAULT: the part was cut short under the check
};

// The check value of len bytes of the part from offset, continuing crc, read
// again a cache-sized block at a time.
Checked CheckRange(plat::File& In2, std::vector<unsigned char>& buf, std::int64_t offset, std::int64_t len,
                   std::uint32_t crc) {
  while (len > 0) {
    auto n = static_cast<std::size_t>(std::min<std::int64_t>(len, static_cast<std::int64_t>(buf.size())));
    std::int64_t got = In2.ReadAt(buf.data(), n, offset);
    if (got < 0) return {crc, errno};
    if (got != static_cast<std::int64_t>(n)) return {crc, EFAULT};  // cut short under us
    crc = FastCRC(buf.data(), n, crc);
    offset += got;
    len -= got;
  }
  return {crc, 0};
}

}  // namespace

PartAppender::PartAppender(plat::File& Out, bool kernel_copy) : Out_(Out), kernel_copy_(kernel_copy) {}

AppendResult PartAppender::Append(plat::File& In2, std::int64_t length) {
  AppendResult result = kernel_copy_ ? CopyInKernel(In2, length) : CopyThroughMemory(In2, length);
  if (result.kind == AppendResult::kOk) {
    std::int64_t now = In2.Length();
    if (now > length) result.kind = AppendResult::kGrewPart;
    if (now < length) result.kind = AppendResult::kShortPart;
  }
  if (result.kind == AppendResult::kOk) {
    out_end_ += length;
  } else {
    // Leave the target holding the earlier parts only, and its position
    // where the next part would go.
    Out_.Truncate(out_end_);
    Out_.Seek(out_end_);
  }
  return result;
}

AppendResult PartAppender::CopyInKernel(plat::File& In2, std::int64_t length) {
  AppendResult result;
  std::future<Checked> checking;  // the check of the chunk before the one being copied
  std::uint32_t crc = 0;
  std::int64_t copied = 0;

  // Waits for the check under way, if any; false when it failed.
  auto settle = [&]() -> bool {
    if (!checking.valid()) return true;
    Checked c = checking.get();
    crc = c.crc;
    if (c.err == 0) return true;
    result.kind = c.err == EFAULT ? AppendResult::kShortPart : AppendResult::kReadError;
    result.err = c.err;
    return false;
  };

  while (copied < length) {
    auto want = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, length - copied));
    std::int64_t got = plat::CopyChunk(In2, Out_, want);
    if (got < 0) {
      int err = errno;
      if (plat::CopyNotSupported(err) && copied == 0) {
        kernel_copy_ = false;  // this part and every later one go through memory
        return CopyThroughMemory(In2, length);
      }
      if (!settle()) return result;
      // The kernel does not say which side failed; these are the target's.
      bool target = err == ENOSPC || err == EFBIG || err == EDQUOT;
      result.kind = target ? AppendResult::kWriteError : AppendResult::kReadError;
      result.err = err;
      return result;
    }
    if (got == 0) {
      settle();
      result.kind = AppendResult::kShortPart;
      return result;
    }
    if (!settle()) return result;
    check_buf_.resize(kCheckBlock);
    checking = std::async(std::launch::async, CheckRange, std::ref(In2), std::ref(check_buf_), copied, got, crc);
    copied += got;
    if (progress_ && !progress_(copied, length)) {
      settle();
      result.kind = AppendResult::kStopped;
      return result;
    }
  }
  if (!settle()) return result;
  result.crc = crc;
  return result;
}

AppendResult PartAppender::CopyThroughMemory(plat::File& In2, std::int64_t length) {
  AppendResult result;
  copy_buf_.resize(1 << 20);
  std::int64_t copied = 0;
  std::uint32_t crc = 0;
  if (In2.Seek(0) != 0) {
    result.kind = AppendResult::kReadError;
    result.err = errno;
    return result;
  }
  while (copied < length) {
    auto want = static_cast<std::size_t>(std::min<std::int64_t>(length - copied, static_cast<std::int64_t>(copy_buf_.size())));
    std::int64_t got = In2.Read(copy_buf_.data(), want);
    if (got < 0) {
      result.kind = AppendResult::kReadError;
      result.err = errno;
      return result;
    }
    if (got == 0) {
      result.kind = AppendResult::kShortPart;
      return result;
    }
    crc = FastCRC(copy_buf_.data(), static_cast<std::size_t>(got), crc);
    if (int err = Out_.WriteAll(copy_buf_.data(), static_cast<std::size_t>(got))) {
      result.kind = AppendResult::kWriteError;
      result.err = err;
      return result;
    }
    copied += got;
    if (progress_ && !progress_(copied, length)) {
      result.kind = AppendResult::kStopped;
      return result;
    }
  }
  result.crc = crc;
  return result;
}

}  // namespace combine
