// The platform layer as Windows has it: the DOS sharing modes as the
// system's sharing flags between two processes, Win32 errors as the errno
// values (and so the messages) the programs expect, PATH with ';', and
// offsets past 4 GiB.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dirs.h"
#include "platform/self.h"
#include "platform/share.h"
#include "platform/win/host.h"
#include "win/process.h"

namespace fs = std::filesystem;
using plat::OpenFor;
using plat::ShareMode;

namespace {

// Pairs the open made in this process through OpenShared with the two argument words share_probe
// takes for the same open, so one table row can be held here and tried from the other process.
struct Mode {
  OpenFor how;
  ShareMode share;
  const char* how_arg;
  const char* share_arg;
};

// "none" makes share_probe open with DenyNone and "all" with DenyReadWrite.
const Mode kReadDenyNone{OpenFor::Read, ShareMode::DenyNone, "read", "none"};
const Mode kAppendDenyNone{OpenFor::Append, ShareMode::DenyNone, "append", "none"};
const Mode kCreateDenyNone{OpenFor::Create, ShareMode::DenyNone, "create", "none"};
const Mode kReadDenyAll{OpenFor::Read, ShareMode::DenyReadWrite, "read", "all"};
const Mode kCreateDenyAll{OpenFor::Create, ShareMode::DenyReadWrite, "create", "all"};

// The exit status of share_probe as a word: 0 opened, 1 refused as EACCES, and anything else,
// including a wrong-argument 3, failed. Failed checks then name the outcome rather than a bare
// number.
const char* Said(int status) { return status == 0 ? "opened" : status == 1 ? "refused" : "failed"; }

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets a fresh folder under the temp directory holding BOARD.DAT with "DATA". TearDown
// removes the whole folder.
class WinPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "winplat-XXXXXX").string();
    // mkdtemp writes the unique name over the XXXXXX inside tmpl, which is why the string's own
    // buffer is passed.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "BOARD.DAT").string();
    std::ofstream(path_, std::ios::binary) << "DATA";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The open tried by another process.
  int OpenInOtherProcess(const Mode& m) {
    // SHARE_PROBE is the probe program's path from the build. It goes in as argv[0] too, followed
    // by PATH, how and share as share_probe expects.
    const std::string probe = SHARE_PROBE;
    return wintest::Run(probe, {probe, path_, m.how_arg, m.share_arg}, dir_.string()).status;
  }

  fs::path dir_;
  std::string path_;
};

}  // namespace

TEST_F(WinPlatform, SharingModesBetweenTwoProcesses) {
  struct Case {
    const char* what;
    Mode held;
    Mode tried;
    int expect;  // 0 opened, 1 refused
  } cases[] = {
      {"readers share", kReadDenyNone, kReadDenyNone, 0},
      {"a writer joins a reader", kReadDenyNone, kAppendDenyNone, 0},
      {"a reader joins a writer", kAppendDenyNone, kReadDenyNone, 0},
      {"a creator joins a reader", kReadDenyNone, kCreateDenyNone, 0},
      {"deny-read/write while a reader has it", kReadDenyNone, kCreateDenyAll, 1},
      {"deny-read/write while a writer has it", kAppendDenyNone, kReadDenyAll, 1},
      {"reader while held deny-read/write", kCreateDenyAll, kReadDenyNone, 1},
      {"writer while held deny-read/write", kCreateDenyAll, kAppendDenyNone, 1},
      {"two deny-read/write", kReadDenyAll, kCreateDenyAll, 1},
  };
  for (const auto& c : cases) {
    // Rewritten for every case because a Create let in by an earlier case's once-closed retry
    // empties the file. Without this, the DATA check below could not tell a refused create from an
    // earlier one.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << "DATA";
    plat::File held;
    ASSERT_EQ(plat::OpenShared(path_, c.held.how, c.held.share, held), 0) << c.what;
    EXPECT_STREQ(Said(OpenInOtherProcess(c.tried)), Said(c.expect)) << c.what;
    ASSERT_EQ(held.Close(), 0);
    // Only a refused Create is checked, since an admitted one empties the file. For example, a
    // reader held and create/deny-all tried is refused, and the file must still read DATA.
    if (c.expect == 1 && c.tried.how == OpenFor::Create) {
      EXPECT_EQ(ReadBytes(path_), "DATA") << c.what << ": a refused create empties nothing";
    }
    EXPECT_STREQ(Said(OpenInOtherProcess(c.tried)), "opened") << c.what << ", once closed";
  }
}

TEST_F(WinPlatform, CreateEmptiesAndAppendAdds) {
  {
    plat::File f;
    ASSERT_EQ(plat::OpenShared(path_, OpenFor::Append, ShareMode::DenyReadWrite, f), 0);
    ASSERT_EQ(f.WriteAll("MORE", 4), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  EXPECT_EQ(ReadBytes(path_), "DATAMORE");
  {
    plat::File f;
    // The lower-case name reaches the same file. Reading it back through BOARD.DAT gives only NEW,
    // so Create emptied "DATAMORE" before the write.
    ASSERT_EQ(plat::OpenShared((dir_ / "board.dat").string(), OpenFor::Create, ShareMode::DenyReadWrite, f), 0);
    ASSERT_EQ(f.WriteAll("NEW", 3), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  EXPECT_EQ(ReadBytes(path_), "NEW");
  plat::File missing;
  // Read on a missing file reports ENOENT rather than making the file.
  EXPECT_EQ(plat::OpenShared((dir_ / "NONE.DAT").string(), OpenFor::Read, ShareMode::DenyNone, missing), ENOENT);
}

TEST(WinErrors, Win32ErrorsReadAsTheMessagesTheProgramsPrint) {
  struct Case {
    DWORD error;
    int errno_value;
    const char* text;
  } cases[] = {
      {ERROR_SHARING_VIOLATION, EACCES, "Permission denied"},
      {ERROR_LOCK_VIOLATION, EACCES, "Permission denied"},
      {ERROR_ACCESS_DENIED, EACCES, "Permission denied"},
      {ERROR_DISK_FULL, ENOSPC, "No space left on device"},
      {ERROR_HANDLE_DISK_FULL, ENOSPC, "No space left on device"},
      {ERROR_FILE_NOT_FOUND, ENOENT, "No such file or directory"},
      {ERROR_PATH_NOT_FOUND, ENOENT, "No such file or directory"},
      {ERROR_ALREADY_EXISTS, EEXIST, "File exists"},
  };
  for (const auto& c : cases) {
    // The sharing, lock and access codes all fold to EACCES, so a refused share prints "Permission
    // denied" like any denied open.
    EXPECT_EQ(plat::win::ErrnoOf(c.error), c.errno_value) << c.error;
    EXPECT_EQ(plat::ErrorText(plat::win::ErrnoOf(c.error)), c.text) << c.error;
  }
}

TEST_F(WinPlatform, FoldersAndNamesInAnyCase) {
  EXPECT_EQ(plat::MakeDirectory((dir_ / "SUB").string()), 0);
  // "sub" collides with "SUB" because names match in any case. A missing parent folder gives
  // ENOENT.
  EXPECT_EQ(plat::MakeDirectory((dir_ / "sub").string()), EEXIST);
  EXPECT_EQ(plat::MakeDirectory((dir_ / "NO" / "SUCH").string()), ENOENT);
  EXPECT_TRUE(plat::IsDirectory((dir_ / "Sub").string()));
  // The name as the folder holds it, whatever case it was asked for in.
  EXPECT_EQ(plat::ResolveName((dir_ / "board.dat").string()), (dir_ / "BOARD.DAT").string());
  EXPECT_EQ(plat::FindFirst(dir_.string(), "*.dat"), "BOARD.DAT");
  // A trailing slash on the folder and a ? in the pattern still find the file under its stored
  // upper-case name.
  EXPECT_EQ(plat::FindFirst(dir_.string() + "/", "b*.D?T"), "BOARD.DAT");
  EXPECT_EQ(plat::RenameFile((dir_ / "board.dat").string(), (dir_ / "BOARD.BAK").string()), 0);
  EXPECT_EQ(ReadBytes(dir_ / "BOARD.BAK"), "DATA");
  EXPECT_EQ(plat::Delete((dir_ / "board.bak").string()), 0);
  EXPECT_FALSE(plat::PathExists((dir_ / "BOARD.BAK").string()));
  // The first Delete removed the file through its lower-case name, so the second finds nothing.
  EXPECT_EQ(plat::Delete((dir_ / "board.bak").string()), ENOENT);
}

TEST_F(WinPlatform, PathListSeparatedBySemicolons) {
  fs::create_directories(dir_ / "tools");
  // The folder name holds the separator itself, so it can only be reached as a quoted entry.
  fs::create_directories(dir_ / "with;semi");
  std::ofstream(dir_ / "tools" / "PKZIP.EXE") << "x";
  std::ofstream(dir_ / "with;semi" / "ZIP2.EXE") << "x";
  const std::string cwd = dir_.string();
  struct Case {
    const char* what;
    std::string list;
    const char* name;
    std::optional<std::string> found;
  } cases[] = {
      {"absolute entry", "C:\\nonexistent;" + (dir_ / "tools").string(), "PKZIP.EXE",
       (dir_ / "tools" / "PKZIP.EXE").string()},
      {"relative entry below cwd, name in lower case", "tools", "pkzip.exe", cwd + "\\tools\\PKZIP.EXE"},
      {"empty entry is cwd", ";", "BOARD.DAT", cwd + "\\BOARD.DAT"},
      {"quoted entry holding a ';'", "\"" + (dir_ / "with;semi").string() + "\"", "ZIP2.EXE",
       (dir_ / "with;semi" / "ZIP2.EXE").string()},
      {"nowhere", "C:\\nonexistent;D:\\", "PKZIP.EXE", std::nullopt},
  };
  EXPECT_EQ(plat::kPathListSeparator, ';');
  // SearchPathList gives nullopt when no entry holds the name. Relative and empty entries are
  // taken from cwd and joined with a backslash.
  for (const auto& c : cases) EXPECT_EQ(plat::SearchPathList(c.list, c.name, cwd), c.found) << c.what;
}

TEST_F(WinPlatform, OffsetsPastFourGiB) {
  // 2^32, the first offset that does not fit in 32 bits.
  constexpr std::int64_t kFourGiB = std::int64_t{1} << 32;
  const std::string big = (dir_ / "BIG.001").string();
  {
    plat::File f;
    ASSERT_EQ(plat::CreateEmpty(big, f), 0);
    // Sparse where the file system can: the 4 GiB of zeros take no room.
    DWORD ignored = 0;
    // The result is ignored. Where the file system has no sparse files, the test still runs and
    // writes 4 GiB of real zeros.
    DeviceIoControl(plat::win::HandleOf(f), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    ASSERT_EQ(f.Seek(kFourGiB), 0);
    ASSERT_EQ(f.WriteAll("TAIL5", 5), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  // Five bytes written at offset 4 GiB give a length of 4 GiB + 5.
  EXPECT_EQ(plat::FileLength(big).value, kFourGiB + 5);
  plat::File f;
  ASSERT_EQ(plat::OpenExisting((dir_ / "big.001").string(), f), 0);
  EXPECT_EQ(f.Length().value, kFourGiB + 5);
  char tail[8] = {};
  // Eight bytes are asked for at 4 GiB, but only the five of TAIL5 are there.
  EXPECT_EQ(f.ReadAt(tail, sizeof tail, kFourGiB).value, 5);
  EXPECT_EQ(std::string(tail, 5), "TAIL5");
  // ReadAt leaves the file position alone.
  char head[4] = {1, 1, 1, 1};
  // The fresh open starts at offset 0, so these are zeros from the unwritten start. Reading them
  // here shows the ReadAt above did not move the position.
  EXPECT_EQ(f.Read(head, sizeof head).value, 4);
  EXPECT_EQ(std::string(head, 4), std::string(4, '\0'));
  ASSERT_EQ(f.Seek(kFourGiB + 3), 0);
  // From 4 GiB + 3 only "L5" is left.
  EXPECT_EQ(f.Read(tail, sizeof tail).value, 2);
  EXPECT_EQ(std::string(tail, 2), "L5");
}

TEST(WinProgramPath, TheRunningFileWithItsOwnSeparators) {
  const std::string self = wintest::SelfPath();
  EXPECT_EQ(plat::ProgramPath("platform_tests"), self);
  // With a null argv0 the directory still comes from the running file, and it keeps its trailing
  // backslash.
  EXPECT_EQ(plat::ProgramDir(nullptr), self.substr(0, self.find_last_of('\\') + 1));
}
