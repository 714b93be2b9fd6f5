#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <vector>

#ifdef __linux__
#include <sys/statvfs.h>
#include <unistd.h>
#endif

#include "platform/changehook.h"
#include "platform/dosname.h"
#include "platform/fileinfo.h"
#include "platform/share.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path dir;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "plat-files-XXXXXX").string();
    dir = mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(dir); }
  void Touch(const std::string& name, const std::string& bytes = "") const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
};

TEST(WildMatch, DosPatterns) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.CTL", "DATA.CTL", true},  {"*.CTL", "data.ctl", true},   {"*.CTL", "Data.Ctl", true},
      {"*.CTL", "DATA.CTL.BAK", false}, {"*.CTL", "DATACTL", false}, {"*.CTL", ".CTL", true},
      {"*.CTL", "A.B.CTL", true},   {"DATA.0??", "data.001", true}, {"DATA.0??", "DATA.01", false},
      {"*", "", true},              {"", "x", false},               {"A*B*C", "AxxBxxC", true},
      {"A*B*C", "AxxBxxCx", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::WildMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DosNames, MatchRegardlessOfCase) {
  EXPECT_TRUE(plat::SameDosName("DATA.CTL", "data.ctl"));
  // Every letter, the first and the last of the alphabet included.
  EXPECT_TRUE(plat::SameDosName("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  EXPECT_TRUE(plat::SameDosName("zz.ctl", "ZZ.CTL"));
  EXPECT_FALSE(plat::SameDosName("[.CTL", "{.CTL"));  // just past Z and z
  EXPECT_FALSE(plat::SameDosName("@.CTL", "`.CTL"));  // just before A and a
  EXPECT_FALSE(plat::SameDosName("DATA.CTL", "DATA.CT"));
  EXPECT_FALSE(plat::SameDosName("DATA.CTL", "DATA_CTL"));
}

TEST(FindFirst, OrdinaryFilesInByteOrder) {
  TempDir t;
  EXPECT_FALSE(plat::FindFirst(t.dir.string(), "*.CTL"));
  fs::create_directory(t.dir / "A.CTL");  // folders never match
  t.Touch(".HIDDEN.CTL");                 // nor hidden files
  EXPECT_FALSE(plat::FindFirst(t.dir.string(), "*.CTL"));
  t.Touch("c.ctl");
  t.Touch("D.CTL");
  t.Touch("B.CTL");
  EXPECT_EQ(plat::FindFirst(t.dir.string(), "*.CTL"), "B.CTL");
  fs::remove(t.dir / "B.CTL");
  // Byte order puts upper case before lower case.
  EXPECT_EQ(plat::FindFirst(t.dir.string(), "*.CTL"), "D.CTL");
}

TEST(ResolveName, ExactFirstThenAnyCase) {
  TempDir t;
  t.Touch("data.001", "lower");
  EXPECT_EQ(plat::ResolveName((t.dir / "DATA.001").string()), (t.dir / "data.001").string());
#ifndef _WIN32
  // Two names that differ only in case: only a POSIX file system keeps both.
  t.Touch("DATA.001", "upper");
  EXPECT_EQ(plat::ResolveName((t.dir / "DATA.001").string()), (t.dir / "DATA.001").string());
#endif
  EXPECT_FALSE(plat::ResolveName((t.dir / "DATA.002").string()));
  EXPECT_EQ(plat::FileLength((t.dir / "Data.001").string()).value, 5);
  EXPECT_EQ(plat::FileLength((t.dir / "Data.001").string()).err, 0);
  EXPECT_EQ(plat::FileLength((t.dir / "DATA.009").string()).err, ENOENT);
}

TEST(CreateEmpty, ReplacesTheFileInAnyCase) {
  TempDir t;
  t.Touch("data.zip", "old contents");
  plat::File f;
  ASSERT_EQ(plat::CreateEmpty((t.dir / "DATA.ZIP").string(), f), 0);
  ASSERT_EQ(f.WriteAll("new", 3), 0);
  ASSERT_EQ(f.Close(), 0);
  std::vector<std::string> names;  // no second file beside it
  for (const auto& e : fs::directory_iterator(t.dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"data.zip"});
  EXPECT_EQ(fs::file_size(t.dir / "data.zip"), 3u);
  EXPECT_EQ(plat::Delete((t.dir / "DATA.ZIP").string()), 0);
  EXPECT_FALSE(fs::exists(t.dir / "data.zip"));
}

// A fresh file replaces what answers to the name (in any case) by a new
// file of its own: another name of the old file keeps the old bytes, and a
// link at the name goes without what it points to being touched.
TEST(CreateFresh, ReplacesTheNameNotTheFile) {
  const struct {
    const char* what;
    bool hard_link, symbolic_link;
  } cases[] = {
      {"an ordinary file in another case", false, false},
      {"a file with a second name", true, false},
#ifndef _WIN32  // the C++ library makes no symbolic link on Windows
      {"a symbolic link to a file elsewhere", false, true},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    t.Touch("OTHER", "old contents");
    if (c.symbolic_link)
      fs::create_symlink(t.dir / "OTHER", t.dir / "data.zip");
    else if (c.hard_link)
      fs::create_hard_link(t.dir / "OTHER", t.dir / "data.zip");
    else
      fs::rename(t.dir / "OTHER", t.dir / "data.zip");
    plat::File f;
    ASSERT_EQ(plat::CreateFresh((t.dir / "DATA.ZIP").string(), plat::ShareMode::DenyNone, f), 0);
    ASSERT_EQ(f.WriteAll("new", 3), 0);
    ASSERT_EQ(f.Close(), 0);
    EXPECT_EQ(fs::symlink_status(t.dir / "data.zip").type(), fs::file_type::regular);
    EXPECT_EQ(fs::file_size(t.dir / "data.zip"), 3u);
    EXPECT_FALSE(fs::exists(t.dir / "DATA.ZIP") && !fs::equivalent(t.dir / "DATA.ZIP", t.dir / "data.zip"));
    if (c.hard_link || c.symbolic_link) {
      std::ifstream in(t.dir / "OTHER", std::ios::binary);
      std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(old, "old contents");
    }
  }
}

// The free space is what an unprivileged user may still write: on a file
// system that keeps blocks for root (a small ext2 made with half its blocks
// reserved, mounted through a loop device), less than what is free in all.
TEST(FreeSpace, CountsWhatAnUnprivilegedUserMayUse) {
#ifndef __linux__
  GTEST_SKIP() << "the file system with reserved blocks is an ext2 image mounted on Linux";
#else
  if (geteuid() != 0) GTEST_SKIP() << "mounting the image needs root";
  if (std::system("command -v mke2fs >/dev/null && command -v mount >/dev/null") != 0)
    GTEST_SKIP() << "mke2fs or mount is not installed";
  TempDir t;
  const fs::path image = t.dir / "disk.img", at = t.dir / "disk";
  fs::create_directory(at);
  { std::ofstream(image, std::ios::binary).put('\0'); }
  fs::resize_file(image, 4 << 20);
  ASSERT_EQ(std::system(("mke2fs -q -F -t ext2 -m 50 " + image.string() + " >/dev/null 2>&1").c_str()), 0);
  if (std::system(("mount -o loop " + image.string() + " " + at.string() + " >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a loop device here";
  struct Unmount {
    std::string at;
    ~Unmount() {
      if (std::system(("umount " + at + " >/dev/null 2>&1").c_str()) != 0)
        std::system(("umount -l " + at + " >/dev/null 2>&1").c_str());
    }
  } unmount{at.string()};
  struct statvfs vfs {};
  ASSERT_EQ(statvfs(at.c_str(), &vfs), 0);
  const auto available = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
  const auto free_in_all = static_cast<std::int64_t>(vfs.f_bfree) * static_cast<std::int64_t>(vfs.f_frsize);
  ASSERT_LT(available, free_in_all / 2 + 64 * 1024) << "the blocks kept for root are not there";
  EXPECT_EQ(plat::FreeSpace(at.string()), available);
#endif
}

// A call that fails gives its error and no value; one that succeeds gives
// its value and no error.
TEST(FileResult, ValueOrError) {
#ifndef __linux__
  GTEST_SKIP() << "a folder opened as a file and read is a Linux case";
#else
  TempDir t;
  t.Touch("PART.001", "12345");
  plat::File f;
  ASSERT_EQ(plat::OpenExisting((t.dir / "PART.001").string(), f), 0);
  char buf[8] = {};
  plat::Result<std::int64_t> read = f.ReadAt(buf, sizeof buf, 1);
  EXPECT_EQ(read.err, 0);
  EXPECT_EQ(read.value, 4);
  EXPECT_EQ(f.Length().value, 5);

  plat::File folder;
  ASSERT_EQ(plat::OpenExisting(t.dir.string(), folder), 0);
  read = folder.Read(buf, sizeof buf);
  EXPECT_EQ(read.err, EISDIR);
  EXPECT_EQ(read.value, 0);

  plat::File closed;
  EXPECT_EQ(closed.Length().err, EBADF);
  EXPECT_EQ(closed.Read(buf, sizeof buf).err, EBADF);
  EXPECT_EQ(closed.Close(), EBADF);
#endif
}

}  // namespace
