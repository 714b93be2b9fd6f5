// Buffered reading of an open File, as a DOS program's buffered stream
// opened for reading in binary mode: bytes come in blocks, and the stream is
// positioned by absolute byte offsets.  Logic reads a std::istream, so it
// runs the same over a file and over a string in a test.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <streambuf>

#include "platform/files.h"

namespace plat {

class FileReadBuf : public std::streambuf {
 public:
  explicit FileReadBuf(File file) : file_(std::move(file)) {}

  File& file() { return file_; }

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

 private:
  File file_;
  std::array<char, 4096> buffer_{};
  std::int64_t buffer_at_ = 0;  // file offset of buffer_[0]
};

// An input stream that owns its file.
class FileReadStream : public std::istream {
 public:
  explicit FileReadStream(File file) : std::istream(nullptr), buf_(std::move(file)) { rdbuf(&buf_); }

  File& file() { return buf_.file(); }

 private:
  FileReadBuf buf_;
};

}  // namespace plat
