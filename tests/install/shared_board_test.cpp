// The installer on a live board: another process (a node reading the lists,
// or the board writing one) holds the lists open through the sharing modes
// while the installer runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "board_tree.h"
#include "install/remove.h"
#include "install/run.h"
#include "install/screenface.h"
#include "platform/share.h"
#include "screen/console.h"
#include "screen/memory_screen.h"

namespace {

using plat::ShareMode;
using testing_install::BoardTree;
using testing_install::kCmdLst;
using testing_install::CommandRecord;
using testing_install::kDlpathLst;
using testing_install::kDlpathNew;

const std::string kRecord = CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN.PPE");

std::string Final(const std::string& message) { return "\nTavrin Install 1.10\r\n" + message; }

install::Outcome RunOn(const BoardTree& b) {
  screen::MemoryScreen keys("\r\r\rx");
  screen::Console con(keys);
  return install::RunInstaller(con, b.Env());
}

// A board process that opens files under sharing modes and holds them until
// Release(); it then reads each file through its own open descriptor, from
// the start, and hands back what it read.
class BoardProcess {
 public:
  struct Hold {
    std::string path;
    ShareMode mode;
  };

  explicit BoardProcess(std::vector<Hold> holds) {
    int ready[2], release[2], report[2];
    if (pipe(ready) != 0 || pipe(release) != 0 || pipe(report) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      close(report[0]);
      std::vector<plat::File> files(holds.size());
      for (std::size_t i = 0; i < holds.size(); ++i)
        if (plat::OpenShared(holds[i].path, plat::OpenFor::Read, holds[i].mode, files[i]) != 0) _exit(2);
      char c = 'o';
      if (write(ready[1], &c, 1) != 1) _exit(3);
      while (read(release[0], &c, 1) > 0) {
      }
      for (auto& f : files) {
        char buf[65536];
        plat::Result<std::int64_t> got = f.Seek(0) == 0 ? f.Read(buf, sizeof buf) : plat::Failed<std::int64_t>(EIO);
        std::uint32_t n = got.ok() ? static_cast<std::uint32_t>(got.value) : 0;
        if (write(report[1], &n, sizeof n) != sizeof n || write(report[1], buf, n) != static_cast<ssize_t>(n))
          _exit(4);
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    close(report[1]);
    release_ = release[1];
    report_ = report[0];
    char c = 0;
    holding_ = read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }

  bool holding() const { return holding_; }

  // Lets go of the files; what the board read through each, in order.
  std::vector<std::string> Release(std::size_t count) {
    close(release_);
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t n = 0;
      if (read(report_, &n, sizeof n) != sizeof n) break;
      std::string bytes(n, '\0');
      std::size_t at = 0;
      while (at < n) {
        ssize_t got = read(report_, bytes.data() + at, n - at);
        if (got <= 0) break;
        at += static_cast<std::size_t>(got);
      }
      seen.push_back(bytes.substr(0, at));
    }
    close(report_);
    int status = 0;
    waitpid(pid_, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return seen;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1, report_ = -1;
  bool holding_ = false;
};

TEST(SharedBoard, TheInstallerAgainstABoardHoldingItsFiles) {
  struct Case {
    const char* what;
    ShareMode dlpath, cmd;
    std::string final_text;
    std::string dlpath_after;  // "" when the list must be left as it was, with no backup
  };
  const Case cases[] = {
      // The append needs the command list to itself: while nodes read it,
      // the run cannot finish, and it is refused before the download list
      // is touched.
      {"nodes read both lists", ShareMode::DenyNone, ShareMode::DenyNone,
       Final("Error!  Could not open C:\\PCB\\CMD.LST for output\r\n  tried $C/PCB/CMD.LST: Permission denied\r\n\n"),
       ""},
      // A list that the board is writing is not read, let alone replaced.
      {"the board writes the download list", ShareMode::DenyReadWrite, ShareMode::DenyNone,
       Final("Error!  Could not open C:\\PCB\\DLPATH.LST\r\n  tried $C/PCB/DLPATH.LST: Permission denied\r\n\n"), ""},
      {"the board writes the command list", ShareMode::DenyNone, ShareMode::DenyReadWrite,
       Final("Error!  Could not open C:\\PCB\\CMD.LST\r\n  tried $C/PCB/CMD.LST: Permission denied\r\n\n"), ""},
  };
  for (const auto& c : cases) {
    BoardTree b;
    BoardProcess board({{b.s.Path("c/PCB/DLPATH.LST"), c.dlpath}, {b.s.Path("c/PCB/CMD.LST"), c.cmd}});
    ASSERT_TRUE(board.holding()) << c.what;

    install::Outcome out = RunOn(b);
    EXPECT_EQ(out.status, 1) << c.what;
    std::string final_text = c.final_text;
    if (auto at = final_text.find("$C"); at != std::string::npos) final_text.replace(at, 2, b.s.Path("c"));
    EXPECT_EQ(out.final_text, final_text) << c.what;
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst) << c.what;
    if (c.dlpath_after.empty()) {
      EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathLst) << c.what;
      EXPECT_FALSE(b.s.Exists("c/PCB/DLPATH.BAK")) << c.what;
    } else {
      EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), c.dlpath_after) << c.what;
      EXPECT_EQ(b.s.Read("c/PCB/DLPATH.BAK"), kDlpathLst) << c.what;
    }

    // What the board had open it read whole: the old lists.
    EXPECT_EQ(board.Release(2), (std::vector<std::string>{kDlpathLst, kCmdLst})) << c.what;

    // Once the board lets go, a run ends the installation.
    install::Outcome again = RunOn(b);
    EXPECT_EQ(again.status, 0) << c.what;
    EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew) << c.what;
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + kRecord) << c.what;
  }
}

// Nodes reading the download list do not stop its rewrite: the list gets a
// new file, and they go on reading the old one whole through their open.
TEST(SharedBoard, ReadingNodesDoNotStopTheRewrite) {
  BoardTree b;
  BoardProcess board({{b.s.Path("c/PCB/DLPATH.LST"), ShareMode::DenyNone}});
  ASSERT_TRUE(board.holding());
  install::Outcome out = RunOn(b);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.BAK"), kDlpathLst);
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + kRecord);
  EXPECT_EQ(board.Release(1), (std::vector<std::string>{kDlpathLst}));
}

// A removal rewrites the command list whole under the same hold as the
// append: while nodes have it open, the removal is refused before the
// download list or a folder is touched; once they let go, it goes through.
TEST(SharedBoard, RemovalWaitsForTheCommandListToItself) {
  BoardTree b;
  b.s.Write("c/PCB/DLPATH.LST", kDlpathNew);
  b.s.Write("c/PCB/CMD.LST", kCmdLst + kRecord);
  std::filesystem::create_directories(b.s.root() / "c/DOORS/DOWNLOAD");
  auto remove = [&b] {
    // Enter at the PCBOARD.DAT prompt, Y to the question, a key to leave.
    screen::MemoryScreen keys("\ry\rx");
    screen::Console con(keys);
    install::ScreenFace face(con);
    return install::RunRemoval(face, b.Env());
  };
  BoardProcess board({{b.s.Path("c/PCB/CMD.LST"), ShareMode::DenyNone}});
  ASSERT_TRUE(board.holding());
  install::Outcome out = remove();
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.final_text, Final("Error!  Could not open C:\\PCB\\CMD.LST for output\r\n  tried " +
                                  b.s.Path("c/PCB/CMD.LST") + ": Permission denied\r\n\n"));
  EXPECT_EQ(out.changes, "Nothing was changed.\r\n\n");
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + kRecord);
  EXPECT_FALSE(b.s.Exists("c/PCB/DLPATH.BAK"));
  EXPECT_TRUE(b.s.Exists("c/DOORS/DOWNLOAD"));
  EXPECT_EQ(board.Release(1), (std::vector<std::string>{kCmdLst + kRecord}));

  install::Outcome again = remove();
  EXPECT_EQ(again.status, 0) << again.final_text;
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathLst);
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst);
  EXPECT_FALSE(b.s.Exists("c/DOORS/DOWNLOAD"));
}

}  // namespace
