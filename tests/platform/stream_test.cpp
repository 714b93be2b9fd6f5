// Buffered reading of a File: reads across block boundaries, and positions
// inside and outside the block already read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files.h"
#include "platform/stdstreams.h"
#include "platform/stream.h"

namespace fs = std::filesystem;

namespace {

// Byte i of the test file.
char At(std::size_t i) { return static_cast<char>((i * 7 + i / 251) & 0xFF); }

}  // namespace

TEST(FileReadStream, ReadsAndPositionsByAbsoluteOffsets) {
  std::string tmpl = (fs::temp_directory_path() / "stream-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  const std::size_t size = 10000;  // more than two blocks
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = At(i);
  std::ofstream((dir / "DATA.BIN").string(), std::ios::binary) << bytes;

  plat::File file;
  ASSERT_EQ(plat::OpenExisting((dir / "DATA.BIN").string(), file), 0);
  plat::FileReadStream in(std::move(file));

  // Each step: seek to `at` (or stay, for -1), then read `n` bytes.
  struct Step {
    long at;
    std::size_t n;
  } steps[] = {
      {-1, 128},    // from the start
      {-1, 5000},   // across the first block's end
      {200, 13},    // back, outside the block now held
      {250, 13},    // forward inside the block just read
      {100, 13},    // back inside the same block
      {9990, 10},   // up to the end exactly
      {4095, 2},    // across a block boundary
      {0, size},    // everything
  };
  std::size_t from = 0;
  for (const auto& s : steps) {
    if (s.at >= 0) {
      ASSERT_TRUE(in.seekg(s.at)) << s.at;
      from = static_cast<std::size_t>(s.at);
    }
    std::string got(s.n, '\0');
    ASSERT_TRUE(in.read(got.data(), static_cast<std::streamsize>(s.n))) << "at " << from;
    EXPECT_EQ(got, bytes.substr(from, s.n)) << "at " << from;
    from += s.n;
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), static_cast<std::streamoff>(from));
  }

  // Past the end: the seek itself succeeds, the read comes up short.
  ASSERT_TRUE(in.seekg(size - 3));
  char tail[8];
  in.read(tail, sizeof tail);
  EXPECT_EQ(in.gcount(), 3);
  in.clear();
  EXPECT_EQ(static_cast<std::streamoff>(in.seekg(0, std::ios::end).tellg()), static_cast<std::streamoff>(size));
  in.file().Close();  // Windows removes no folder while a file in it is open
  fs::remove_all(dir);
}

// Text for the host's own readers: line feeds on POSIX, CR LF on Windows,
// and nothing else changed.
TEST(PutHostLines, LineEndsOfTheHost) {
#ifdef _WIN32
  const std::string expected = "a\r\n\r\nb c\r\n";
#else
  const std::string expected = "a\n\nb c\n";
#endif
  const fs::path path = fs::temp_directory_path() / ("host-lines-" + std::to_string(::getpid()) + ".txt");
  std::FILE* out = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(plat::PutHostLines(out, "a\n\nb c\n"), 0);
  std::fclose(out);
  std::ifstream in(path, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  fs::remove(path);
  EXPECT_EQ(got, expected);
}
