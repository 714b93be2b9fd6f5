// The board's lists on a disk that fills up or cannot be written: a tiny
// tmpfs mounted by the test (skipped where mounting is not allowed).
#include <gtest/gtest.h>
#include <sys/mount.h>

#include "install/check.h"
#include "install/dlpath.h"
#include "scratch.h"

namespace {

using install::InstallState;
using testing_install::Scratch;

// A tmpfs on a folder of the scratch tree for as long as it lives.
class TinyDisk {
 public:
  TinyDisk(const std::string& dir, const std::string& options) : dir_(dir) {
    std::filesystem::create_directories(dir);
    mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~TinyDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool MakeReadOnly() { return mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

TEST(DiskFull, TheOldListIsPutBack) {
  // 371 lines of 11 bytes: 4081 bytes, one page of the disk; the new list
  // needs a second page, which a disk of two pages no longer has once the
  // backup keeps the first.
  std::string old_list;
  for (int n = 0; n < 371; ++n) old_list += "C:\\D" + std::to_string(1000 + n) + "\\\r\n";
  ASSERT_EQ(old_list.size(), 4081u);
  struct Case {
    const char* what;
    const char* options;
    const char* message;
  };
  const Case cases[] = {
      {"space runs out in the middle of the new list", "size=8k",
       "Error!  Could not write C:\\PCB\\DLPATH.LST: No space left on device; the old list was put back\r\n\n"},
      {"no room for a new file at all", "size=64k,nr_inodes=3", "Error!  Could not open C:\\PCB\\DLPATH.LST: No space left on device\r\n\n"},
  };
  for (const auto& c : cases) {
    Scratch s;
    TinyDisk disk(s.Path("c"), c.options);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here: the disk-full test is skipped";
    s.Write("c/PCB/DLPATH.LST", old_list);
    ASSERT_EQ(s.Read("c/PCB/DLPATH.LST"), old_list) << c.what;
    auto drives = plat::ParseDriveMap("C=" + s.Path("c"));
    InstallState st;
    st.download_list = "C:\\PCB\\DLPATH.LST";
    st.download = "C:\\DOORS\\DOWNLOAD";
    auto failure = install::UpdateDownloadList(drives, st);
    ASSERT_TRUE(failure) << c.what;
    EXPECT_EQ(install::FormatMessage(failure->format, failure->arg), c.message) << c.what;
    EXPECT_EQ(s.Read("c/PCB/DLPATH.LST"), old_list) << c.what;
    EXPECT_FALSE(s.Exists("c/PCB/DLPATH.BAK")) << c.what;
    EXPECT_FALSE(st.download_added) << c.what;
  }
}

// On a disk that cannot be written (even by root), the checks before the
// first change find it: the list's folder when the entry must be added, the
// command list when the command must be.
TEST(ReadOnlyDisk, FoundBeforeAnyChange) {
  const std::string cmd = std::string("OPEN") + std::string(12, '\0') + "C:\\PCB\\OPEN.PPE" + std::string(33, '\0');
  struct Case {
    const char* what;
    std::string list;
    std::string message;  // "$C" for the host folder of drive C
  };
  const Case cases[] = {
      {"the entry must be added", "C:\\PCB\\UPLOAD\\\r\n",
       "Error!  Could not write the folder of C:\\PCB\\DLPATH.LST\r\n  tried $C/PCB: Read-only file system\r\n\n"},
      {"only the command must be added", "C:\\DOORS\\DOWNLOAD\\\r\n",
       "Error!  Could not open C:\\PCB\\CMD.LST for output\r\n  tried $C/PCB/CMD.LST: Read-only file system\r\n\n"},
  };
  for (const auto& c : cases) {
    Scratch s;
    TinyDisk disk(s.Path("c"), "size=64k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here: the read-only disk test is skipped";
    s.Write("c/PCB/DLPATH.LST", c.list);
    s.Write("c/PCB/CMD.LST", cmd);
    ASSERT_TRUE(disk.MakeReadOnly()) << c.what;
    InstallState st;
    st.pcboard_dat = "C:\\PCB\\PCBOARD.DAT";
    st.conference = "C:\\PCB\\CNAME.@@@";
    st.download_list = "C:\\PCB\\DLPATH.LST";
    st.command_list = "C:\\PCB\\CMD.LST";
    st.install_dir = "C:\\DOORS";
    st.prefix = "C:\\DOORS\\";
    st.download = "C:\\DOORS\\DOWNLOAD";
    auto failure = install::CheckBoardFiles(plat::ParseDriveMap("C=" + s.Path("c")), st);
    ASSERT_TRUE(failure) << c.what;
    std::string message = c.message;
    message.replace(message.find("$C"), 2, s.Path("c"));
    EXPECT_EQ(install::FormatMessage(failure->format, failure->arg), message) << c.what;
  }
}

}  // namespace
