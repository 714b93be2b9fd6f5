#include "combine/append.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "combine/crc32.h"
#include "platform/copy.h"

namespace combine {
namespace {

void AddToCheck(void* context, const unsigned char* bytes, std::size_t n) {
  auto* crc = static_cast<std::uint32_t*>(context);
  *crc = FastCRC(bytes, n, *crc);
}

}  // namespace

CutBack CutBackTo(plat::File& Out, std::int64_t boundary, int& err) {
  err = 0;
  auto [now, length_err] = Out.Length();
  if (length_err != 0) {
    err = length_err;
    return CutBack::kFailed;
  }
  if (now < boundary) return CutBack::kShorter;
  if (now == boundary) return CutBack::kDone;
  err = Out.Truncate(boundary);
  return err == 0 ? CutBack::kDone : CutBack::kFailed;
}

PartAppender::PartAppender(plat::File& Out, bool kernel_copy) : Out_(Out), view_(Out), kernel_copy_(kernel_copy) {}

bool PartAppender::TargetEndsAt(std::int64_t end) const {
  plat::Result<std::int64_t> length = Out_.Length();
  return length.ok() && length.value == end;
}

bool PartAppender::Report(std::int64_t done, std::int64_t length) {
  return !progress_ || progress_(done, length);
}

AppendResult PartAppender::Append(plat::File& In2, std::int64_t length) {
  AppendResult result;
  try {
    result = kernel_copy_ ? CopyInKernel(In2, length) : CopyThroughMemory(In2, length);
  } catch (const std::bad_alloc&) {
    result = AppendResult{AppendResult::kNoMemory, ENOMEM, 0};
  }
  if (result.kind == AppendResult::kOk) {
    // A part that cannot be measured now counts as cut short.
    auto [now, length_err] = In2.Length();
    if (length_err != 0 || now < length) result.kind = AppendResult::kShortPart;
    if (length_err == 0 && now > length) result.kind = AppendResult::kGrewPart;
  }
  // The part's bytes all went in where they belong unless someone else cut
  // or stretched the target meanwhile.
  if (result.kind == AppendResult::kOk && !TargetEndsAt(out_end_ + length))
    result.kind = AppendResult::kTargetChanged;
  if (result.kind == AppendResult::kOk) {
    out_end_ += length;
  } else {
    // Leave the target holding the earlier parts only, and its position
    // where the next part would go; one that someone else cut shorter than
    // that is theirs, and the append fails as such.
    int err = 0;
    if (CutBackTo(Out_, out_end_, err) == CutBack::kShorter) result.kind = AppendResult::kTargetChanged;
    Out_.Seek(out_end_);
  }
  return result;
}

AppendResult PartAppender::CopyInKernel(plat::File& In2, std::int64_t length) {
  AppendResult result;
  std::uint32_t crc = 0;
  std::int64_t copied = 0, reported = 0;
  while (copied < length) {
    if (!TargetEndsAt(out_end_ + copied)) return AppendResult{AppendResult::kTargetChanged, 0, 0};
    auto want = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, length - copied));
    auto [got, copy_err] = plat::CopyChunk(In2, Out_, want);
    if (copy_err != 0) {
      if (plat::CopyNotSupported(copy_err) && copied == 0) {
        kernel_copy_ = false;  // this part and every later one go through memory
        return CopyThroughMemory(In2, length);
      }
      bool target = plat::CopyTargetFailed(copy_err);
      result.kind = target ? AppendResult::kWriteError : AppendResult::kReadError;
      result.err = copy_err;
      return result;
    }
    if (got == 0) {
      result.kind = AppendResult::kShortPart;
      return result;
    }
    // Checked at once, in the target, while the bytes are still in this
    // core's cache.
    if (int err = view_.Visit(out_end_ + copied, got, AddToCheck, &crc)) {
      result.kind = err == EFAULT ? AppendResult::kTargetChanged : AppendResult::kWriteError;
      result.err = err;
      return result;
    }
    copied += got;
    if (copied - reported >= kReportEvery || copied == length) {
      if (!Report(copied, length)) {
        result.kind = AppendResult::kStopped;
        return result;
      }
      reported = copied;
    }
  }
  result.crc = crc;
  return result;
}

AppendResult PartAppender::CopyThroughMemory(plat::File& In2, std::int64_t length) {
  AppendResult result;
  copy_buf_.resize(kBuffer);
  std::int64_t copied = 0, reported = 0;
  std::uint32_t crc = 0;
  if (int err = In2.Seek(0)) {
    result.kind = AppendResult::kReadError;
    result.err = err;
    return result;
  }
  while (copied < length) {
    auto want = static_cast<std::size_t>(std::min<std::int64_t>(length - copied, static_cast<std::int64_t>(copy_buf_.size())));
    auto [got, read_err] = plat::ReadChunk(In2, copy_buf_.data(), want);
    if (read_err != 0) {
      result.kind = AppendResult::kReadError;
      result.err = read_err;
      return result;
    }
    if (got == 0) {
      result.kind = AppendResult::kShortPart;
      return result;
    }
    // The value is taken over the very bytes that are then written.
    crc = FastCRC(copy_buf_.data(), static_cast<std::size_t>(got), crc);
    if (!TargetEndsAt(out_end_ + copied)) return AppendResult{AppendResult::kTargetChanged, 0, 0};
    if (int err = Out_.WriteAll(copy_buf_.data(), static_cast<std::size_t>(got))) {
      result.kind = AppendResult::kWriteError;
      result.err = err;
      return result;
    }
    copied += got;
    if (copied - reported >= kReportEvery || copied == length) {
      if (!Report(copied, length)) {
        result.kind = AppendResult::kStopped;
        return result;
      }
      reported = copied;
    }
  }
  result.crc = crc;
  return result;
}

}  // namespace combine
