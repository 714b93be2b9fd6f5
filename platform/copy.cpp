// What is the same on every host about copying a chunk: which errors mean
// the kernel cannot copy, a read through memory that tells the test hook,
// a range of a file visited by reading it, and a single visit.
#include "platform/copy.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/changehook.h"

namespace plat {

bool CopyNotSupported(int error) {
  return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP;
}

Result<std::int64_t> ReadChunk(File& in, void* buf, std::size_t n) {
  Result<std::int64_t> got = in.Read(buf, n);
  if (got.value > 0) AfterTaking(in.fd());
  return got;
}

// The range is read into a buffer a block at a time: a file that ends
// before the range does reads short, and one cut short while a block was
// visited is caught by its length afterwards.
int VisitRangeByReading(File& f, std::int64_t offset, std::int64_t len, RangeVisitor visit, void* context) {
  if (len <= 0) return 0;
  std::vector<unsigned char> buf(static_cast<std::size_t>(std::min<std::int64_t>(len, 256 << 10)));
  while (len > 0) {
    auto n = static_cast<std::size_t>(std::min<std::int64_t>(len, static_cast<std::int64_t>(buf.size())));
    auto [got, read_err] = f.ReadAt(buf.data(), n, offset);
    if (read_err != 0) return read_err;
    if (got != static_cast<std::int64_t>(n)) return EFAULT;
    visit(context, buf.data(), n);
    auto [now, length_err] = f.Length();
    if (length_err != 0) return length_err;
    if (now < offset + got) return EFAULT;
    offset += got;
    len -= got;
  }
  return 0;
}

int VisitRange(File& f, std::int64_t offset, std::int64_t len, RangeVisitor visit, void* context) {
  RangeView view(f);
  return view.Visit(offset, len, visit, context);
}

}  // namespace plat
