/*
 * Serves a File's bytes through a 4096-byte block that buffer_at_ ties to its file offset:
 * underflow reads the next block, and the seeks turn relative places into absolute ones, reusing
 * the held block when they can.
 */
#include "platform/stream.h"

namespace plat {

FileReadBuf::int_type FileReadBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // Moves the anchor past the whole block just used, so buffer_at_ stays the offset of buffer_[0]
  // after the read; e.g. 0 plus 4096 gives 4096.
  buffer_at_ += egptr() - eback();
  auto [got, err] = file_.Read(buffer_.data(), buffer_.size());
  if (err != 0 || got == 0) {
    // An empty get area keeps buffer_at_ right: the next underflow adds zero to it.
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return traits_type::eof();
  }
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(*gptr());
}

FileReadBuf::pos_type FileReadBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                           std::ios_base::openmode which) {
  std::int64_t base = 0;
  if (dir == std::ios_base::cur) {
    // The current place is the block's offset plus how far into the block reading has got.
    base = buffer_at_ + (gptr() - eback());
  } else if (dir == std::ios_base::end) {
    auto [length, err] = file_.Length();
    if (err != 0) return pos_type(off_type(-1));
    base = length;
  }
  return seekpos(pos_type(base + off), which);
}

FileReadBuf::pos_type FileReadBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
  const off_type at = pos;
  if (!(which & std::ios_base::in) || at < 0) return pos_type(off_type(-1));
  // A place inside the block already read needs no call to the system.
  const std::int64_t held = egptr() - eback();
  if (at >= buffer_at_ && at < buffer_at_ + held) {
    setg(eback(), eback() + (at - buffer_at_), egptr());
    return pos;
  }
  if (file_.Seek(at) != 0) return pos_type(off_type(-1));
  buffer_at_ = at;
  setg(buffer_.data(), buffer_.data(), buffer_.data());
  return pos;
}

}  // namespace plat
