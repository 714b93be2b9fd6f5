// The sharing modes across processes: ours against ours, and ours against a
// DOS emulator that keeps its share locks as classic POSIX locks on byte 2^32
// (a read lock for deny-write, a write lock for deny-read/write, none for
// deny-none, which only looks for a write lock there).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

#include "platform/changehook.h"
#include "platform/share.h"

namespace fs = std::filesystem;
using plat::OpenFor;
using plat::ShareMode;

namespace {

constexpr off_t kEmulatorByte = off_t{1} << 32;

// Runs fn in a child process; its result (kept below 126) is the exit status.
int InChild(const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus)) return -1;
  return WEXITSTATUS(wstatus);
}

struct Mode {
  OpenFor how;
  ShareMode share;
};

const Mode kReadDenyNone{OpenFor::Read, ShareMode::DenyNone};
const Mode kAppendDenyNone{OpenFor::Append, ShareMode::DenyNone};
const Mode kCreateDenyNone{OpenFor::Create, ShareMode::DenyNone};
const Mode kReadDenyAll{OpenFor::Read, ShareMode::DenyReadWrite};
const Mode kCreateDenyAll{OpenFor::Create, ShareMode::DenyReadWrite};

// An open in a child process: 0 when it succeeded, 1 when refused as a
// sharing violation, 2 for any other failure.
int OpenInChild(const std::string& path, Mode m) {
  return InChild([&] {
    plat::File f;
    int err = plat::OpenShared(path, m.how, m.share, f);
    return err == 0 ? 0 : err == EACCES ? 1 : 2;
  });
}

enum class Emu { DenyNone, DenyWrite, DenyReadWrite };

// An emulator's open of path: 0 or EACCES; the lock, if any, stays with fd.
int EmulatorOpen(const std::string& path, Emu mode, int& fd) {
  fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0) return errno;
  struct flock fl {};
  fl.l_whence = SEEK_SET;
  fl.l_start = kEmulatorByte;
  fl.l_len = 1;
  if (mode == Emu::DenyNone) {
    fl.l_type = F_RDLCK;
    if (fcntl(fd, F_GETLK, &fl) != 0) return errno;
    return fl.l_type == F_UNLCK ? 0 : EACCES;
  }
  fl.l_type = mode == Emu::DenyWrite ? F_RDLCK : F_WRLCK;
  if (fcntl(fd, F_SETLK, &fl) == 0) return 0;
  return (errno == EAGAIN || errno == EACCES) ? EACCES : errno;
}

int EmulatorOpenInChild(const std::string& path, Emu mode) {
  return InChild([&] {
    int fd = -1;
    int err = EmulatorOpen(path, mode, fd);
    return err == 0 ? 0 : err == EACCES ? 1 : 2;
  });
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ShareModes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "share-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "BOARD.DAT").string();
    std::ofstream(path_, std::ios::binary) << "DATA";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string path_;
};

const char* Said(int child) { return child == 0 ? "opened" : child == 1 ? "refused" : "failed"; }

}  // namespace

TEST_F(ShareModes, OursAgainstOurs) {
  struct Case {
    const char* what;
    Mode held;
    Mode tried;
    int expect;  // 0 opened, 1 refused
  } cases[] = {
      {"readers share", kReadDenyNone, kReadDenyNone, 0},
      {"a writer joins a reader", kReadDenyNone, kAppendDenyNone, 0},
      {"a reader joins a writer", kAppendDenyNone, kReadDenyNone, 0},
      {"deny-read/write while a reader has it", kReadDenyNone, kCreateDenyAll, 1},
      {"deny-read/write while a writer has it", kAppendDenyNone, kReadDenyAll, 1},
      {"reader while held deny-read/write", kCreateDenyAll, kReadDenyNone, 1},
      {"writer while held deny-read/write", kCreateDenyAll, kAppendDenyNone, 1},
      {"two deny-read/write", kCreateDenyAll, kCreateDenyAll, 1},
  };
  for (const auto& c : cases) {
    plat::File held;
    ASSERT_EQ(plat::OpenShared(path_, c.held.how, c.held.share, held), 0) << c.what;
    EXPECT_STREQ(Said(OpenInChild(path_, c.tried)), Said(c.expect)) << c.what;
    ASSERT_EQ(held.Close(), 0);
    EXPECT_STREQ(Said(OpenInChild(path_, c.tried)), "opened") << c.what << ", once closed";
  }
}

TEST_F(ShareModes, OursAgainstTheEmulatorsLocks) {
  struct Case {
    const char* what;
    Emu held;
    Mode tried;
    int expect;
  } cases[] = {
      {"read while the emulator denies writing", Emu::DenyWrite, kReadDenyNone, 0},
      {"append while the emulator denies writing", Emu::DenyWrite, kAppendDenyNone, 1},
      {"create while the emulator denies writing", Emu::DenyWrite, kCreateDenyNone, 1},
      {"deny-read/write while the emulator denies writing", Emu::DenyWrite, kCreateDenyAll, 1},
      {"read while the emulator denies all", Emu::DenyReadWrite, kReadDenyNone, 1},
      {"deny-read/write while the emulator denies all", Emu::DenyReadWrite, kReadDenyAll, 1},
  };
  for (const auto& c : cases) {
    int fd = -1;
    ASSERT_EQ(EmulatorOpen(path_, c.held, fd), 0) << c.what;
    EXPECT_STREQ(Said(OpenInChild(path_, c.tried)), Said(c.expect)) << c.what;
    ::close(fd);
    EXPECT_STREQ(Said(OpenInChild(path_, c.tried)), "opened") << c.what << ", once closed";
  }
}

TEST_F(ShareModes, TheEmulatorAgainstOurs) {
  struct Case {
    const char* what;
    Mode held;
    Emu tried;
    int expect;
  } cases[] = {
      // Our deny-none shows the emulator nothing: the board reads and writes on.
      {"its deny-none beside our reader", kReadDenyNone, Emu::DenyNone, 0},
      {"its deny-write beside our reader", kReadDenyNone, Emu::DenyWrite, 0},
      {"its deny-read/write beside our reader", kReadDenyNone, Emu::DenyReadWrite, 0},
      {"its deny-none beside our writer", kAppendDenyNone, Emu::DenyNone, 0},
      {"its deny-none while we deny all", kCreateDenyAll, Emu::DenyNone, 1},
      {"its deny-write while we deny all", kCreateDenyAll, Emu::DenyWrite, 1},
      {"its deny-read/write while we deny all", kReadDenyAll, Emu::DenyReadWrite, 1},
  };
  for (const auto& c : cases) {
    plat::File held;
    ASSERT_EQ(plat::OpenShared(path_, c.held.how, c.held.share, held), 0) << c.what;
    EXPECT_STREQ(Said(EmulatorOpenInChild(path_, c.tried)), Said(c.expect)) << c.what;
    ASSERT_EQ(held.Close(), 0);
    EXPECT_STREQ(Said(EmulatorOpenInChild(path_, c.tried)), "opened") << c.what << ", once closed";
  }
}

TEST_F(ShareModes, HoldSurvivesClosingAnotherDescriptorOfTheFile) {
  // Classic POSIX locks would go with the first close of any descriptor of
  // the file in the process; ours belong to the open itself.
  plat::File held;
  ASSERT_EQ(plat::OpenShared(path_, OpenFor::Create, ShareMode::DenyReadWrite, held), 0);
  {
    plat::File other;
    ASSERT_EQ(plat::OpenExisting(path_, other), 0);
    ASSERT_EQ(other.Close(), 0);
  }
  ASSERT_EQ(ReadBytes(path_), "");  // another plain open and close, too
  EXPECT_STREQ(Said(OpenInChild(path_, kReadDenyNone)), "refused");
  EXPECT_STREQ(Said(EmulatorOpenInChild(path_, Emu::DenyNone)), "refused");
}

TEST_F(ShareModes, ARefusedCreateLeavesTheFileAsItWas) {
  plat::File reader;
  ASSERT_EQ(plat::OpenShared(path_, OpenFor::Read, ShareMode::DenyNone, reader), 0);
  EXPECT_STREQ(Said(OpenInChild(path_, kCreateDenyAll)), "refused");
  EXPECT_EQ(ReadBytes(path_), "DATA");
}

TEST_F(ShareModes, CreateEmptiesAndAppendAdds) {
  {
    plat::File f;
    ASSERT_EQ(plat::OpenShared(path_, OpenFor::Append, ShareMode::DenyReadWrite, f), 0);
    ASSERT_EQ(f.WriteAll("MORE", 4), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  EXPECT_EQ(ReadBytes(path_), "DATAMORE");
  {
    plat::File f;
    ASSERT_EQ(plat::OpenShared(path_, OpenFor::Create, ShareMode::DenyReadWrite, f), 0);
    ASSERT_EQ(f.WriteAll("NEW", 3), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  EXPECT_EQ(ReadBytes(path_), "NEW");
  plat::File missing;
  EXPECT_EQ(plat::OpenShared((dir_ / "NONE.DAT").string(), OpenFor::Read, ShareMode::DenyNone, missing), ENOENT);
}

namespace {

// An open in a child process that the change hook holds once the file is
// open and before its locks are asked for, until the test lets it go.
class HeldOpen {
 public:
  HeldOpen(const std::string& path, Mode m) {
    if (pipe(reached_) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(reached_[0]);
      close(release_[1]);
      g_reached = reached_[1];
      g_release = release_[0];
      plat::SetChangeHook(Hold);
      plat::File f;
      int err = plat::OpenShared(path, m.how, m.share, f);
      _exit(err == 0 ? 0 : err == EACCES ? 1 : 2);
    }
    close(reached_[1]);
    close(release_[0]);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  ~HeldOpen() { Finish(); }

  // Waits until the child stands in its hook; false when it ended first.
  bool Reached() {
    char c = 0;
    return pid_ > 0 && read(reached_[0], &c, 1) == 1;
  }

  // Lets the child go on and gives how its open ended: 0 opened, 1 refused,
  // 2 failed otherwise, -1 no child.
  int Finish() {
    if (pid_ <= 0) return -1;
    close(reached_[0]);
    close(release_[1]);  // the child's read in the hook returns
    int wstatus = 0;
    pid_t pid = std::exchange(pid_, -1);
    if (waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus)) return -1;
    return WEXITSTATUS(wstatus);
  }

 private:
  static inline int g_reached = -1;
  static inline int g_release = -1;
  static void Hold(plat::Change what) {
    if (what != plat::Change::Truncate) return;
    char c = 'h';
    if (write(g_reached, &c, 1) != 1) _exit(3);
    (void)!read(g_release, &c, 1);
  }

  pid_t pid_ = -1;
  int reached_[2] = {-1, -1};
  int release_[2] = {-1, -1};
};

}  // namespace

TEST_F(ShareModes, ARefusedCreateNeverRemovesTheFile) {
  // Run A makes the file and is held before its locks; run B opens the file
  // A made, shut to others, and writes its answer there; A is then refused.
  // The file, with B's answer, must still be there after A has given up.
  const std::string result = (dir_ / "RESULT.~~~").string();
  HeldOpen a(result, kCreateDenyAll);
  ASSERT_TRUE(a.Reached());
  ASSERT_TRUE(fs::exists(result)) << "made before the hook";

  plat::File b;
  ASSERT_EQ(plat::OpenShared(result, OpenFor::Create, ShareMode::DenyReadWrite, b), 0);
  ASSERT_EQ(b.WriteAll("D:\\DOGS\\\r\r\n", 11), 0);
  EXPECT_STREQ(Said(a.Finish()), "refused");
  EXPECT_TRUE(fs::exists(result)) << "removed by the refused open";
  ASSERT_EQ(b.Close(), 0);
  EXPECT_EQ(ReadBytes(result), "D:\\DOGS\\\r\r\n");

  // Refused by a reader that came in while it was held, the file it made
  // stays, empty.
  const std::string other = (dir_ / "OTHER.~~~").string();
  HeldOpen c(other, kCreateDenyAll);
  ASSERT_TRUE(c.Reached());
  plat::File reader;
  ASSERT_EQ(plat::OpenShared(other, OpenFor::Read, ShareMode::DenyNone, reader), 0);
  EXPECT_STREQ(Said(c.Finish()), "refused");
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(ReadBytes(other), "");
}
