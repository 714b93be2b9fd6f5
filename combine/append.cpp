#include "combine/append.h"

#include <algorithm>
#include <cerrno>
#include <future>

#include "combine/crc32.h"
#include "platform/copy.h"

namespace combine {
namespace {

// Big enough that the per-chunk costs vanish, small enough that the last
// chunk of a part, whose check cannot overlap a copy, is short.
constexpr std::int64_t kChunk = 4 << 20;
constexpr std::size_t kCheckBlock = 256 << 10;  // fits the second core's cache

struct Checked {
  std::uint32_t crc = 0;
  int err = 0;  // reading the target back failed
};

// The check value of len bytes of the target at offset, continuing crc.
Checked CheckRange(plat::File& Out, std::vector<unsigned char>& buf, std::int64_t offset, std::int64_t len,
                   std::uint32_t crc) {
  while (len > 0) {
    auto n = static_cast<std::size_t>(std::min<std::int64_t>(len, static_cast<std::int64_t>(buf.size())));
    std::int64_t got = Out.ReadAt(buf.data(), n, offset);
    if (got < 0) return {crc, errno};
    if (got != static_cast<std::int64_t>(n)) return {crc, EIO};
    crc = FastCRC(buf.data(), n, crc);
    offset += got;
    len -= got;
  }
  return {crc, 0};
}

}  // namespace

PartAppender::PartAppender(plat::File& Out, bool kernel_copy)
    : Out_(Out), kernel_copy_(kernel_copy), check_buf_(kCheckBlock) {}

AppendResult PartAppender::Append(plat::File& In2, std::int64_t length) {
  AppendResult result = AppendBytes(In2, length);
  if (result.kind == AppendResult::kOk) {
    out_end_ += length;
  } else {
    // Leave the target holding the earlier parts only, and its position
    // where the next write would go.
    Out_.Truncate(out_end_);
    Out_.Seek(out_end_);
  }
  return result;
}

AppendResult PartAppender::AppendBytes(plat::File& In2, std::int64_t length) {
  AppendResult result;
  std::future<Checked> checking;  // the check of the chunk before the one being copied
  std::uint32_t crc = 0;
  std::int64_t copied = 0;

  auto settle = [&]() -> bool {
    if (!checking.valid()) return true;
    Checked c = checking.get();
    crc = c.crc;
    if (c.err != 0) {
      result.kind = AppendResult::kCheckError;
      result.err = c.err;
      return false;
    }
    return true;
  };

  while (copied < length) {
    auto want = static_cast<std::size_t>(std::min(kChunk, length - copied));
    std::int64_t got = 0;
    if (kernel_copy_) {
      got = plat::CopyChunk(In2, Out_, want);
      if (got < 0 && plat::CopyNotSupported(errno) && copied == 0) {
        kernel_copy_ = false;  // from now on, through memory
        continue;
      }
      if (got < 0) {
        // The kernel does not say which side failed; ask the part.
        int err = errno;
        settle();
        result.kind = (err == ENOSPC || err == EFBIG || err == EDQUOT) ? AppendResult::kWriteError
                                                                      : AppendResult::kReadError;
        result.err = err;
        return result;
      }
    } else {
      copy_buf_.resize(static_cast<std::size_t>(kChunk));
      got = In2.Read(copy_buf_.data(), want);
      if (got < 0) {
        result.kind = AppendResult::kReadError;
        result.err = errno;
        settle();
        return result;
      }
      if (int err = Out_.WriteAll(copy_buf_.data(), static_cast<std::size_t>(got))) {
        result.kind = AppendResult::kWriteError;
        result.err = err;
        settle();
        return result;
      }
    }
    if (got == 0) {
      settle();
      result.kind = AppendResult::kShortPart;
      return result;
    }
    if (!settle()) return result;
    std::int64_t at = out_end_ + copied;
    std::uint32_t from = crc;
    checking = std::async(std::launch::async,
                          [this, at, got, from] { return CheckRange(Out_, check_buf_, at, got, from); });
    copied += got;
  }
  if (!settle()) return result;
  result.crc = crc;
  if (In2.Length() != length) result.kind = AppendResult::kGrewPart;
  return result;
}

}  // namespace combine
