// Read-only views of a file's bytes in memory, and a guarded scan over them.
//
// A view maps the file's pages; the kernel fills them in as the view is
// made.  When the file is cut short while a view of it is being read, the
// pages past its new end vanish and a read of them raises SIGBUS.  ScanView
// catches exactly that case on the thread that scans and reports it as an
// error, so a file that shrinks under the program never brings it down.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

namespace plat {

class FileView {
 public:
  FileView() = default;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  ~FileView();

  // Maps len bytes of f from offset (any offset; the page rounding is
  // hidden).  0 or an errno value.
  int Map(const File& f, std::int64_t offset, std::size_t len);
  void Unmap();

  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* base_ = nullptr;
  std::size_t base_len_ = 0;
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Calls scan(ctx, data, size) over the view.  0, or EFAULT when the file
// was cut short under the view while it was read.
int ScanView(const FileView& view, void (*scan)(void* ctx, const unsigned char* data, std::size_t size),
             void* ctx);

}  // namespace plat
