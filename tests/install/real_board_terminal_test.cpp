// The real vanstow in a real terminal on a board as its own setup leaves
// it: relative paths in PCBOARD.DAT and the conference file, names in lower
// case on the host, the installer started from a folder below the board's
// root, and from one reached through a link with the board's node folder in
// PCBDRIVE and PCBDIR.  A tmux server of its own, on a socket in the scratch
// tree, killed at the end.  Skipped when tmux is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board_tree.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;
using testing_install::kCmdLst;
using testing_install::CommandRecord;
using testing_install::kSetupDlpath;
using testing_install::SetupBoard;
using support::HaveTmux;
using support::Tmux;

// The lines of the final text, from the banner to the status line.
std::vector<std::string> FinalLines(const std::string& screen) {
  std::vector<std::string> lines;
  std::size_t start = screen.find("Tavrin Install 1.10\n");
  while (start != std::string::npos && start < screen.size()) {
    auto nl = screen.find('\n', start);
    if (nl == std::string::npos) nl = screen.size();
    lines.push_back(screen.substr(start, nl - start));
    if (lines.back().rfind("[status ", 0) == 0) break;
    start = nl + 1;
  }
  return lines;
}

TEST(RealBoardTerminal, RelativePathBoard) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: the run in a real terminal is skipped";
  struct Case {
    const char* what;
    const char* folder;     // where the operator starts it, below the scratch root
    const char* variables;  // the board's own, as its start-up sets them
    std::string prefix;
  };
  const Case cases[] = {
      {"below the board's root", "c/pcb/tavrin", "", "C:\\PCB\\TAVRIN\\"},
      {"through a link, PCBDRIVE and PCBDIR set", "c/doors/linked", "PCBDRIVE=C: PCBDIR='\\PCB\\NODE1' ",
       "C:\\DOORS\\LINKED\\"},
  };
  for (const auto& c : cases) {
    SetupBoard b;
    fs::create_directories(b.s.root() / "opt");
    fs::rename(b.s.root() / "c/doors/tavrin", b.s.root() / "opt/tavrin");
    fs::create_directory_symlink(b.s.root() / "opt/tavrin", b.s.root() / "c/doors/linked");
    std::string real = std::string(c.folder) == "c/doors/linked" ? "opt/tavrin" : c.folder;
    fs::copy_file(VANSTOW_PROGRAM, b.s.root() / real / "vanstow", fs::copy_options::overwrite_existing);
    b.s.Write("run.sh", "cd " + b.s.Path(c.folder) + " && " + c.variables + "PCBDAT='C:\\PCB\\PCBOARD.DAT' DOSDRIVES=C=" +
                            b.s.Path("c") + " PATH=" + b.s.Path("bin") + ":/usr/bin:/bin ./vanstow\n" +
                            "echo \"[status $?]\"\nsleep 3600\n");
    Tmux tmux(b.s.Path("tmux.sock"));
    tmux.Start("run", "sh " + b.s.Path("run.sh"));
    tmux.WaitFor("run", "Path/filename to a valid PCBOARD.DAT");
    tmux.Keys("run", "Enter");
    std::string screen = tmux.WaitFor("run", "Do you want Vanstow to setup a command?");
    EXPECT_NE(screen.find("Checking DLPATH.LST           OK"), std::string::npos) << c.what << "\n" << screen;
    tmux.Keys("run", "Enter");
    tmux.WaitFor("run", "What command would you like to run Tavrin?");
    tmux.Keys("run", "Enter");
    tmux.WaitFor("run", "Press <any key> to exit");
    tmux.Keys("run", "x");
    const std::vector<std::string> summary = {
        "Tavrin Install 1.10",
        "Installation complete",
        "",
        "Vanstow made the following change(s) to your PCBoard setup:",
        "  Command SPLIT added to ..\\GEN\\CMD.LST",
        "  " + c.prefix + "DOWNLOAD\\ added to ..\\GEN\\DLPATH.LST",
        "",
        "[status 0]",
    };
    EXPECT_EQ(FinalLines(tmux.WaitFor("run", "[status ")), summary) << c.what;
    EXPECT_EQ(b.s.Read("c/pcb/gen/dlpath.lst"),
              "C:\\PCB\\UPLOAD\\\r\n" + c.prefix + "DOWNLOAD\\\r\n%C:\\PCB\\INDEX\\CONF0.IDX\r\n")
        << c.what;
    EXPECT_EQ(b.s.Read("c/pcb/gen/DLPATH.BAK"), kSetupDlpath) << c.what;
    EXPECT_EQ(b.s.Read("c/pcb/gen/cmd.lst"), kCmdLst + CommandRecord("SPLIT", c.prefix + "TAVRIN.PPE")) << c.what;
  }
}

}  // namespace
