/*
 * Checks that a file view maps any byte range of a file, including unaligned and empty ranges, and
 * that a view whose file shrinks beneath it yields an error instead of a crash. TempFile writes
 * the bytes to a new temporary file, plat::OpenExisting opens it, FileView::Map maps a range, and
 * plat::ScanView feeds the mapped bytes to Sum. Each test compares the total against one
 * recomputed from the source string.
 */
#include "platform/mapping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// ScanView callback. ctx points at a std::uint64_t total, and each byte of the chunk is added as
// an unsigned value. Because the sum ignores order, the result does not depend on how the view is
// split into chunks.
void Sum(void* ctx, const unsigned char* data, std::size_t size) {
  auto* total = static_cast<std::uint64_t*>(ctx);
  for (std::size_t i = 0; i < size; ++i) *total += data[i];
}

// mkstemp creates a unique file from the XXXXXX template. Its descriptor is closed at once and the
// bytes are written by path. The destructor deletes the file.
struct TempFile {
  fs::path path;
  explicit TempFile(const std::string& bytes) {
    std::string t = (fs::temp_directory_path() / "plat-map-XXXXXX").string();
    int fd = mkstemp(t.data());
    close(fd);
    path = t;
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~TempFile() { fs::remove(path); }
};

TEST(FileView, ViewsAnyRangeOfTheFile) {
  // 12388 bytes, each i % 251. Since 4096 % 251 is 80, byte 4096 is 80 and not 0, so a view that
  // starts on the wrong page gives a different sum.
  std::string bytes(3 * 4096 + 100, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  TempFile t(bytes);
  plat::File f;
  ASSERT_EQ(plat::OpenExisting(t.path.string(), f), 0);
  const struct {
    std::int64_t offset;
    std::size_t len;
  } ranges[] = {{0, bytes.size()}, {1, 10}, {4095, 2}, {4096, 4096}, {5000, bytes.size() - 5000}, {77, 0}};
  for (const auto& r : ranges) {
    plat::FileView view;
    ASSERT_EQ(view.Map(f, r.offset, r.len), 0);
    ASSERT_EQ(view.size(), r.len);
    std::uint64_t got = 0, want = 0;
    ASSERT_EQ(plat::ScanView(view, Sum, &got), 0);
    for (std::size_t i = 0; i < r.len; ++i) want += static_cast<unsigned char>(bytes[static_cast<std::size_t>(r.offset) + i]);
    EXPECT_EQ(got, want) << r.offset << "+" << r.len;
    if (r.len > 0) {
      EXPECT_EQ(view.data()[0], static_cast<unsigned char>(bytes[static_cast<std::size_t>(r.offset)]));
    }
  }
}

TEST(FileView, AFileCutShortUnderTheViewIsAnErrorNotACrash) {
  TempFile t(std::string(8 * 4096, 'x'));
  plat::File f;
  ASSERT_EQ(plat::OpenExisting(t.path.string(), f), 0);
  plat::FileView view;
  ASSERT_EQ(view.Map(f, 0, 8 * 4096), 0);
  // The file shrinks to one page while eight stay mapped, so reading past 4096 touches pages with
  // no file behind them.
  fs::resize_file(t.path, 4096);  // the pages past the new end vanish
  std::uint64_t total = 0;
  EXPECT_EQ(plat::ScanView(view, Sum, &total), EFAULT);
  // The guard is gone afterwards and a sound view scans as before.
  plat::FileView whole;
  ASSERT_EQ(whole.Map(f, 0, 4096), 0);
  total = 0;
  EXPECT_EQ(plat::ScanView(whole, Sum, &total), 0);
  EXPECT_EQ(total, 4096u * 'x');
}

}  // namespace
