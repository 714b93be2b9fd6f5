// What vanstow leaves for the operator at the end: the list of changes after
// an error or an abort, Ctrl+C at each question, and the final text in the
// host's lines.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board_tree.h"
#include "install/finaltext.h"
#include "install/run.h"
#include "screen/console.h"
#include "screen/memory_screen.h"

namespace {

using testing_install::BoardTree;
using testing_install::kCmdLst;
using testing_install::kDlpathLst;
using testing_install::kDlpathNew;

TEST(HostText, ConsoleTextInHostLines) {
  struct {
    const char* what;
    std::string text;
    int width;
    std::string host;
  } const cases[] = {
      {"the abort text", "\nTavrin Install 1.10\r\nInstallation aborted\r\n\n", 0,
       "\nTavrin Install 1.10\nInstallation aborted\n\n"},
      {"a list after it", "\nB\r\nM\r\n\nHad:\r\n  one\r\n\r\n", 80, "\nB\nM\n\nHad:\n  one\n\n"},
      {"LF alone keeps the column", "ab\ncd\r\n", 0, "ab\n  cd\n"},
      {"CR alone writes over the row", "abc\rX\r\n", 0, "Xbc\n"},
      {"blanks at a row's end dropped, text after the last line end kept", "a  \r\nb", 0, "a\nb\n"},
      {"broken at blanks to the width", "Error!  the terminal has 79 columns and 24 rows\r\n", 20,
       "Error!  the terminal\nhas 79 columns and\n24 rows\n"},
      {"a word longer than the width stays whole", "a C:\\VERY\\LONG\\PATH b\r\n", 8, "a\nC:\\VERY\\LONG\\PATH\nb\n"},
      {"not broken without a width", std::string(100, 'x') + " y\r\n", 0, std::string(100, 'x') + " y\n"},
      {"a row of exactly the width", "abcd efgh\r\n", 9, "abcd efgh\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(install::HostText(c.text, c.width), c.host) << c.what;
    EXPECT_EQ(install::HostText(c.text, c.width).find('\r'), std::string::npos) << c.what;
  }
}

struct Installer {
  screen::MemoryScreen screen;
  screen::Console con{screen};
  install::Outcome outcome{1, {}};
};

// Keys typed, Ctrl+C, then whatever follows (which must not be read).
void RunWithInterrupt(Installer& run, const install::InstallEnv& env, const std::string& before) {
  run.screen.Feed(before);
  run.screen.Interrupt();
  run.screen.Feed("\r\r\rx");
  run.outcome = install::RunInstaller(run.con, env);
}

const std::string kFinal = "\nTavrin Install 1.10\r\n";

// Ctrl+C at each of the three questions ends the run as Escape does, and
// lists what had been changed before.
// The one line for standard error: the message's first row after the
// banner, without its "Error!  ".
TEST(FailureLine, FirstRowOfTheMessage) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {install::FinalText("Error!  Could not find TAVRIN.PPE\r\n\n"), "Could not find TAVRIN.PPE"},
      {install::FinalText("Error!  Could not find PEEKROW.EXE\r\n  looked in C:\\DOORS: missing PEEKROW.EXE\r\n\n"),
       "Could not find PEEKROW.EXE"},
      {install::FinalText("Installation aborted\r\n\n"), "Installation aborted"},
      {install::FinalText("\r\nError!  late\r\n\n"), "late"},
      {install::FinalText(""), ""},
  };
  for (const auto& [text, line] : cases) EXPECT_EQ(install::FailureLine(text), line) << text;
}

TEST(FinalText, CtrlCAtEachQuestion) {
  const std::string changed =
      "Vanstow had made these change(s) before it stopped:\r\n"
      "  Folder C:\\DOORS\\USERDATA created\r\n"
      "  Folder C:\\DOORS\\DOWNLOAD created\r\n"
      "  C:\\DOORS\\DOWNLOAD\\ added to C:\\PCB\\DLPATH.LST\r\n"
      "  The old list is kept as C:\\PCB\\DLPATH.BAK\r\n"
      "\r\n";
  struct {
    const char* question;
    std::string before;  // keys before Ctrl+C
    std::string changes;
    std::string dlpath;
  } const cases[] = {
      {"PCBOARD.DAT path", "c:\\pcb", "Nothing was changed.\r\n\n", kDlpathLst},
      {"yes or no", "\r", changed, kDlpathNew},
      {"command name", "\rY\rAB", changed, kDlpathNew},
  };
  for (const auto& c : cases) {
    BoardTree b;
    Installer run;
    RunWithInterrupt(run, b.Env(), c.before);
    EXPECT_EQ(run.outcome.status, 1) << c.question;
    EXPECT_EQ(run.outcome.final_text, kFinal + "Installation aborted\r\n\n") << c.question;
    EXPECT_EQ(run.outcome.changes, c.changes) << c.question;
    EXPECT_EQ(run.screen.keys_left(), 4u) << c.question << ": nothing read after Ctrl+C";
    EXPECT_EQ(run.screen.cursor_shape(), plat::CursorShape::Hidden) << c.question;
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst) << c.question;
    EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), c.dlpath) << c.question;
    // On the screen below the message, as in the terminal afterwards.
    EXPECT_EQ(screen::RowText(run.con.grid(), 3, 1, 20), "Installation aborted") << c.question;
    std::string first = c.changes.substr(0, c.changes.find('\r'));
    EXPECT_EQ(screen::RowText(run.con.grid(), 5, 1, static_cast<int>(first.size())), first) << c.question;
  }
}

// Ctrl+C at the success screen is a key like any other: the summary, status 0.
TEST(FinalText, CtrlCAtTheEndIsAKey) {
  BoardTree b;
  Installer run;
  RunWithInterrupt(run, b.Env(), "\rN\r");
  EXPECT_EQ(run.outcome.status, 0);
  EXPECT_EQ(run.outcome.changes, "");
  EXPECT_NE(run.outcome.final_text.find("Installation complete"), std::string::npos);
}

// An error after some of the work: the folders it had created, and no list
// when it had created none.
TEST(FinalText, ChangesBeforeAnError) {
  // The working folders are made once every file of the board is found:
  // PKZIP.EXE or a product file missing stops the run before them, and
  // folders that were there already are no change of this run.
  for (bool there_before : {false, true}) {
    SCOPED_TRACE(there_before ? "folders there before" : "no folders before");
    BoardTree b;
    if (there_before) {
      std::filesystem::create_directories(b.s.root() / "c/DOORS/USERDATA");
      std::filesystem::create_directories(b.s.root() / "c/DOORS/DOWNLOAD");
    }
    auto env = b.Env();
    env.path.clear();  // no PKZIP.EXE
    Installer run;
    run.screen.Feed("\r");
    run.outcome = install::RunInstaller(run.con, env);
    EXPECT_EQ(run.outcome.status, 1);
    EXPECT_EQ(run.outcome.changes, "Nothing was changed.\r\n\n");
    EXPECT_EQ(b.s.Exists("c/DOORS/USERDATA"), there_before);
    EXPECT_EQ(b.s.Exists("c/DOORS/DOWNLOAD"), there_before);
  }
  {
    BoardTree b;
    std::filesystem::remove(b.s.root() / "c/DOORS/TAVRIN.PPE");
    Installer run;
    run.screen.Feed("\r");
    run.outcome = install::RunInstaller(run.con, b.Env());
    EXPECT_EQ(run.outcome.status, 1);
    EXPECT_EQ(run.outcome.changes, "Nothing was changed.\r\n\n");
    EXPECT_FALSE(b.s.Exists("c/DOORS/USERDATA"));
    EXPECT_FALSE(b.s.Exists("c/DOORS/DOWNLOAD"));
  }
  {
    // Escape at the command's question: the folders and the list's entry.
    BoardTree b;
    Installer run;
    run.screen.Feed("\r\x1b");
    run.outcome = install::RunInstaller(run.con, b.Env());
    EXPECT_EQ(run.outcome.status, 1);
    EXPECT_EQ(run.outcome.changes,
              "Vanstow had made these change(s) before it stopped:\r\n"
              "  Folder C:\\DOORS\\USERDATA created\r\n"
              "  Folder C:\\DOORS\\DOWNLOAD created\r\n"
              "  C:\\DOORS\\DOWNLOAD\\ added to C:\\PCB\\DLPATH.LST\r\n"
              "  The old list is kept as C:\\PCB\\DLPATH.BAK\r\n\r\n");
  }
  install::InstallState st;
  st.command_added = true;
  st.command_name = "SPLIT";
  st.command_list = "C:\\PCB\\CMD.LST";
  EXPECT_EQ(install::ChangesBeforeStop(st),
            "Vanstow had made these change(s) before it stopped:\r\n  Command SPLIT added to C:\\PCB\\CMD.LST\r\n\r\n");
}

}  // namespace
