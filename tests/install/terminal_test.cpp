// The real vanstow in a real terminal: a detached tmux session (80 x 24,
// 80 x 25, too small), keys typed into it, the screen read back, and the
// final text read after the program has ended.  Skipped when tmux is not
// installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board_tree.h"
#include "support/tmux.h"

namespace {

using testing_install::BoardTree;
using testing_install::kCmdLst;
using testing_install::CommandRecord;
using testing_install::kDlpathLst;
using testing_install::kDlpathNew;
using support::HaveTmux;
using support::Tmux;

// The output of a shell command.
std::string Shell(const std::string& command) {
  // Reads the command's standard output through popen in 4096-byte chunks until fread returns 0.
  // If popen fails the result is empty. The exit status that pclose returns is not kept, so
  // callers echo "[status $?]" into the output to see it.
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Splits at each '\n' and drops the separators. A trailing newline adds no empty last line, but
// two newlines in a row give an empty line: "a\n\nb\n" gives {"a", "", "b"}, with start going 0,
// 2, 3, 5. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < screen.size()) {
    auto nl = screen.find('\n', start);
    // A last line without a newline runs to the end of the text.
    if (nl == std::string::npos) nl = screen.size();
    lines.push_back(screen.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// The lines of the final text: from the row before the banner to the status
// line that the shell prints after the program.
std::vector<std::string> FinalLines(const std::string& screen) {
  // The drawn title row carries leading blanks (30 at 80 columns, more with a margin), so the
  // exact comparison below skips it and finds only the unindented banner of the text printed after
  // the screen is left.
  auto lines = Lines(screen);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "Tavrin Install 1.10") continue;
    // The row before the banner is taken too, so the expected lists begin with its empty line. A
    // banner on the first row gives no such line.
    if (i > 0) out.push_back(lines[i - 1]);
    for (std::size_t j = i; j < lines.size(); ++j) {
      out.push_back(lines[j]);
      // rfind at position 0 is a prefix test. The status line is kept, then the copy stops.
      // Without one, everything to the end is taken.
      if (lines[j].rfind("[status ", 0) == 0) break;
    }
    // Only the first exact banner line counts. With none, the result is empty.
    break;
  }
  return out;
}

// Joins n copies; n of 0 or less gives "". Used with "░", which is several bytes in UTF-8, so n
// counts characters on the screen, not bytes.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// In the 80 x 24 that most terminals open at: rows 1 to 24 of the screen.
TEST(Terminal, FreshInstallThenASecondRunThatChangesNothing) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: the run in a real terminal is skipped";
  BoardTree b;
  // The program is copied into the board tree's DOORS folder, replacing any copy there, and run
  // from that place.
  std::filesystem::copy_file(VANSTOW_PROGRAM, b.s.root() / "c/DOORS/vanstow",
                             std::filesystem::copy_options::overwrite_existing);
  // DOSDRIVES maps drive C to the tree's c folder, and PATH is cut down to the tree's bin and the
  // system folders. After the program ends, the shell prints "[status N]", which WaitFor and
  // FinalLines key on. The sleep keeps the pane alive so the final text can still be read.
  std::string command = "cd " + b.s.Path("work") + " && DOSDRIVES=C=" + b.s.Path("c") + " PATH=" + b.s.Path("bin") +
                        ":/usr/bin:/bin " + b.s.Path("c/DOORS/vanstow") + "; echo \"[status $?]\"; sleep 3600";
  // The sessions run on a socket inside the board tree.
  Tmux tmux(b.s.Path("tmux.sock"));

  tmux.Start("first", command, 80, 24);
  // WaitFor returns the pane's text once the given text shows; index 0 is row 1 of the terminal.
  auto screen = Lines(tmux.WaitFor("first", "Path/filename to a valid PCBOARD.DAT"));
  ASSERT_GE(screen.size(), 24u);
  EXPECT_EQ(screen[0], std::string(30, ' ') + "Tavrin Install 1.10");
  EXPECT_EQ(screen[1], Repeat("░", 80));
  // 6 shaded columns, a corner, 65 rules, a corner and 7 shaded columns: 80 columns in all.
  EXPECT_EQ(screen[4], Repeat("░", 6) + "┌" + Repeat("─", 65) + "┐" + Repeat("░", 7));
  // The prompt text is 40 characters; with 25 blanks it fills the box's 65 inner columns.
  EXPECT_EQ(screen[6], Repeat("░", 6) + "│  Path/filename to a valid PCBOARD.DAT :" + std::string(25, ' ') + "│" + Repeat("░", 7));
  // 3 blanks, then a 60-column field: 42 underscores and the 18-character default placed at its
  // right, then 2 blanks before the border.
  EXPECT_EQ(screen[7], Repeat("░", 6) + "│   " + std::string(42, '_') + "C:\\PCB\\PCBOARD.DAT  │" + Repeat("░", 7));
  EXPECT_EQ(screen[19], Repeat("░", 6) + "└" + Repeat("─", 65) + "┘" + Repeat("░", 7));

  // Typed at the prompt, in other letter case: the first key empties the field.
  tmux.Type("first", "c:\\pcb\\pcboard.dat");
  tmux.Keys("first", "Enter");
  screen = Lines(tmux.WaitFor("first", "Do you want Vanstow to setup a command?"));
  ASSERT_GE(screen.size(), 24u);
  // The typed text now stands at the left of the field, followed by 44 blanks instead of
  // underscores: 3 + 18 + 44 = 65.
  EXPECT_EQ(screen[7], Repeat("░", 6) + "│   c:\\pcb\\pcboard.dat" + std::string(44, ' ') + "│" + Repeat("░", 7));
  // Only the start of each row is compared, through find.
  EXPECT_NE(screen[8].find("│  Checking PCBOARD.DAT          OK"), std::string::npos);
  EXPECT_NE(screen[9].find("│  Checking CNAME.@@@            OK"), std::string::npos);
  EXPECT_NE(screen[10].find("│  Checking DLPATH.LST           OK"), std::string::npos);
  EXPECT_NE(screen[11].find("│  Checking CMD.LST              No command runs Tavrin!"), std::string::npos);
  EXPECT_NE(screen[12].find("│    Do you want Vanstow to setup a command?  Y"), std::string::npos);

  // Enter takes the Y shown as the answer.
  tmux.Keys("first", "Enter");
  tmux.WaitFor("first", "What command would you like to run Tavrin?");
  // Enter takes the offered command name; the summary below shows it as SPLIT.
  tmux.Keys("first", "Enter");
  screen = Lines(tmux.WaitFor("first", "Press <any key> to exit"));
  // The pane is exactly 24 rows here, so index 23 is its bottom row.
  ASSERT_EQ(screen.size(), 24u);
  // The 49-character line starts at column 16: (80 - 49) / 2 = 15 blanks, rounded down.
  EXPECT_EQ(screen[23], std::string(15, ' ') + "Installation successful!  Press <any key> to exit");
  tmux.Keys("first", "x");
  // After the key, the screen is left and the final text goes into the shell's scrollback; waiting
  // for "[status " waits for the shell's echo.
  auto final_lines = FinalLines(tmux.WaitFor("first", "[status "));
  const std::vector<std::string> summary = {
      "",
      "Tavrin Install 1.10",
      "Installation complete",
      "",
      "Vanstow made the following change(s) to your PCBoard setup:",
      "  Command SPLIT added to C:\\PCB\\CMD.LST",
      "  C:\\DOORS\\DOWNLOAD\\ added to C:\\PCB\\DLPATH.LST",
      "",
      "[status 0]",
  };
  EXPECT_EQ(final_lines, summary);
  // The new 64-byte record follows the old list unchanged.
  const std::string cmd_after = kCmdLst + CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN.PPE");
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), cmd_after);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
  // The backup holds the list as it was before the rewrite.
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.BAK"), kDlpathLst);
  EXPECT_TRUE(std::filesystem::is_directory(b.s.root() / "c/DOORS/USERDATA"));
  EXPECT_TRUE(std::filesystem::is_directory(b.s.root() / "c/DOORS/DOWNLOAD"));

  // Again over the installed board: the candidate accepted, nothing asked.
  tmux.Start("second", command);
  tmux.WaitFor("second", "Path/filename to a valid PCBOARD.DAT");
  // Enter takes the offered path. No command question follows, since CMD.LST already holds the
  // record, so the wait goes straight to the exit prompt.
  tmux.Keys("second", "Enter");
  screen = Lines(tmux.WaitFor("second", "Press <any key> to exit"));
  ASSERT_GE(screen.size(), 25u);
  EXPECT_NE(screen[11].find("│  Checking CMD.LST              OK"), std::string::npos);
  tmux.Keys("second", "Enter");
  final_lines = FinalLines(tmux.WaitFor("second", "[status "));
  // With nothing changed, the summary has no list of changes.
  EXPECT_EQ(final_lines, (std::vector<std::string>{"", "Tavrin Install 1.10", "Installation complete", "", "[status 0]"}));
  // All three files are byte for byte as the first run left them.
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), cmd_after);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.BAK"), kDlpathLst);
}

// Escape at the prompt: the abort text stays in the terminal, status 1.  In
// a terminal of 120 x 40 the screen stands centred, 20 columns and 7 rows in.
TEST(Terminal, EscapeLeavesTheAbortText) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: the run in a real terminal is skipped";
  BoardTree b;
  std::filesystem::copy_file(VANSTOW_PROGRAM, b.s.root() / "c/DOORS/vanstow",
                             std::filesystem::copy_options::overwrite_existing);
  Tmux tmux(b.s.Path("tmux.sock"));
  tmux.Start("esc", "cd " + b.s.Path("work") + " && DOSDRIVES=C=" + b.s.Path("c") + " " +
                        b.s.Path("c/DOORS/vanstow") + "; echo \"[status $?]\"; sleep 3600",
             120, 40);
  auto screen = Lines(tmux.WaitFor("esc", "Path/filename to a valid PCBOARD.DAT"));
  ASSERT_GE(screen.size(), 40u);
  // The seven rows above the screen are blank.
  for (int r = 0; r < 7; ++r) EXPECT_EQ(screen[static_cast<std::size_t>(r)], "") << r;
  const std::string margin(20, ' ');
  EXPECT_EQ(screen[7], margin + std::string(30, ' ') + "Tavrin Install 1.10");
  EXPECT_EQ(screen[8], margin + Repeat("░", 80));
  // The same box rows as at 80 x 24, each 7 rows lower: row index 6 becomes 13.
  EXPECT_EQ(screen[13], margin + Repeat("░", 6) + "│  Path/filename to a valid PCBOARD.DAT :" + std::string(25, ' ') + "│" +
                            Repeat("░", 7));
  EXPECT_EQ(screen[14], margin + Repeat("░", 6) + "│   " + std::string(42, '_') + "C:\\PCB\\PCBOARD.DAT  │" +
                            Repeat("░", 7));
  EXPECT_EQ(screen[28], margin + Repeat("░", 80));
  EXPECT_EQ(screen[32], "") << "nothing below the screen";
  // Escape at the very first prompt, before any file is looked at.
  tmux.Keys("esc", "Escape");
  auto final_lines = FinalLines(tmux.WaitFor("esc", "[status "));
  EXPECT_EQ(final_lines, (std::vector<std::string>{"", "Tavrin Install 1.10", "Installation aborted", "",
                                                   "Nothing was changed.", "", "[status 1]"}));
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathLst);
}

// Ctrl+C at each question: the abort, status 1, and what the run had
// changed before it.
TEST(Terminal, CtrlCAtEachQuestion) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: the run in a real terminal is skipped";
  // These are the changes a run has made by the time it asks yes or no: both folders are made and
  // the download list is rewritten after the path is accepted. The command record never appears,
  // since no case gets past the last question.
  const std::vector<std::string> changed = {
      "Vanstow had made these change(s) before it stopped:",
      "  Folder C:\\DOORS\\USERDATA created",
      "  Folder C:\\DOORS\\DOWNLOAD created",
      "  C:\\DOORS\\DOWNLOAD\\ added to C:\\PCB\\DLPATH.LST",
      "  The old list is kept as C:\\PCB\\DLPATH.BAK",
  };
  struct {
    const char* question;
    std::vector<std::string> keys;  // before Ctrl+C, each waited for by its text
    std::vector<std::string> changes;
  } const cases[] = {
      {"PCBOARD.DAT path", {}, {"Nothing was changed."}},
      {"yes or no", {"Enter"}, changed},
      {"command name", {"Enter", "Enter"}, changed},
  };
  // prompts[k] is the text waited for after the k-th key, so a case's keys must stay fewer than
  // the prompts.
  const char* const prompts[] = {"Path/filename to a valid PCBOARD.DAT", "Do you want Vanstow to setup a command?",
                                 "What command would you like to run Tavrin?"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    BoardTree b;
    std::filesystem::copy_file(VANSTOW_PROGRAM, b.s.root() / "c/DOORS/vanstow",
                               std::filesystem::copy_options::overwrite_existing);
    Tmux tmux(b.s.Path("tmux.sock"));
    tmux.Start("intr", "cd " + b.s.Path("work") + " && DOSDRIVES=C=" + b.s.Path("c") + " PATH=" + b.s.Path("bin") +
                           ":/usr/bin:/bin " + b.s.Path("c/DOORS/vanstow") + "; echo \"[status $?]\"; sleep 3600",
               80, 24);
    std::size_t step = 0;
    tmux.WaitFor("intr", prompts[step]);
    for (const std::string& key : c.keys) {
      tmux.Keys("intr", key);
      tmux.WaitFor("intr", prompts[++step]);
    }
    // A key goes into the field first, so the interrupt comes while the answer is being typed.
    tmux.Type("intr", "x");  // typed into the field, then cut short
    tmux.Keys("intr", "C-c");
    auto final_lines = FinalLines(tmux.WaitFor("intr", "[status "));
    std::vector<std::string> expected = {"", "Tavrin Install 1.10", "Installation aborted", ""};
    expected.insert(expected.end(), c.changes.begin(), c.changes.end());
    expected.insert(expected.end(), {"", "[status 1]"});
    EXPECT_EQ(final_lines, expected);
    // No case reaches the end of the questions, and CMD.LST is never changed.
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst);
  }
}

// A terminal smaller than 80 x 24 is refused before anything is drawn or
// looked at, in lines broken between words.
TEST(Terminal, SmallTerminalIsAClearError) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: the run in a real terminal is skipped";
  BoardTree b;
  Tmux tmux(b.s.Path("tmux.sock"));
  // One column short of 80, started straight from the built program with no board set up.
  tmux.Start("small", std::string(VANSTOW_PROGRAM) + "; echo \"[status $?]\"; sleep 3600", 79, 24);
  auto final_lines = FinalLines(tmux.WaitFor("small", "[status "));
  // Eight lines: the empty row, the banner, the error in two lines, an empty line, "Nothing was
  // changed.", an empty line and the status.
  ASSERT_EQ(final_lines.size(), 8u);
  EXPECT_EQ(final_lines[0], "");
  // Joining the two parts with one blank gives the whole message, so the break fell at a blank,
  // and the first part fits the 79 columns.
  EXPECT_EQ(final_lines[2] + " " + final_lines[3],
            "Error!  the terminal has 79 columns and 24 rows; it needs at least 80 columns and 24 rows");
  EXPECT_LE(final_lines[2].size(), 79u);
  EXPECT_EQ(final_lines[4], "");
  EXPECT_EQ(final_lines[5], "Nothing was changed.");
  EXPECT_EQ(final_lines[7], "[status 1]");
}

// Without a terminal on standard input and output the installer says so, in
// the host's lines: no CR in a log.
TEST(Terminal, NoTerminalIsAClearError) {
  // The whole text on standard output, and, as that is no terminal, the
  // failure once more as one line on standard error.
  std::string out = Shell(std::string(VANSTOW_PROGRAM) + " </dev/null 2>/dev/null; echo \"[status $?]\"");
  // Input comes from /dev/null and standard error is thrown away, so out is standard output alone,
  // its lines ended by LF only.
  EXPECT_EQ(out, "\nTavrin Install 1.10\nError!  this program draws a full screen and needs a terminal: standard "
                 "input and output are not one\n\nNothing was changed.\n\n[status 1]\n");
  // The redirections work left to right: standard error goes to the pipe, then standard output to
  // /dev/null, so err holds standard error alone.
  std::string err = Shell(std::string(VANSTOW_PROGRAM) + " </dev/null 2>&1 >/dev/null");
  EXPECT_EQ(err, "vanstow: this program draws a full screen and needs a terminal: standard input and output are not "
                 "one\n");
}

// The removal on the screen: the steps, what it found, and its question,
// answered N (nothing changed, status 1) and Y (the board given back).
TEST(Terminal, RemovalAsksBeforeItChangesAnything) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: the run in a real terminal is skipped";
  const std::string cmd_installed = kCmdLst + CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN.PPE");
  const std::vector<std::string> found = {
      "C:\\DOORS\\DOWNLOAD\\ in C:\\PCB\\DLPATH.LST",
      "Command SPLIT in C:\\PCB\\CMD.LST",
      "Folder C:\\DOORS\\USERDATA, empty",
      "Folder C:\\DOORS\\DOWNLOAD, empty",
  };
  // Each answer gets a fresh board.
  for (const char* answer : {"n", "y"}) {
    SCOPED_TRACE(answer);
    const bool yes = answer[0] == 'y';
    BoardTree b;
    // The board is set up as an install leaves it: the new download list, the SPLIT record, and
    // both folders, empty.
    b.s.Write("c/PCB/DLPATH.LST", kDlpathNew);
    b.s.Write("c/PCB/CMD.LST", cmd_installed);
    std::filesystem::create_directories(b.s.root() / "c/DOORS/USERDATA");
    std::filesystem::create_directories(b.s.root() / "c/DOORS/DOWNLOAD");
    std::filesystem::copy_file(VANSTOW_PROGRAM, b.s.root() / "c/DOORS/vanstow",
                               std::filesystem::copy_options::overwrite_existing);
    Tmux tmux(b.s.Path("tmux.sock"));
    tmux.Start("rm", "cd " + b.s.Path("work") + " && DOSDRIVES=C=" + b.s.Path("c") + " " +
                         b.s.Path("c/DOORS/vanstow") + " --remove; echo \"[status $?]\"; sleep 3600",
               80, 24);
    tmux.WaitFor("rm", "Path/filename to a valid PCBOARD.DAT");
    tmux.Keys("rm", "Enter");
    auto screen = Lines(tmux.WaitFor("rm", "Remove Tavrin from this board? (Y/N)"));
    ASSERT_GE(screen.size(), 24u);
    EXPECT_NE(screen[8].find("│  Checking PCBOARD.DAT          OK"), std::string::npos);
    EXPECT_NE(screen[9].find("│  Checking CNAME.@@@            OK"), std::string::npos);
    EXPECT_NE(screen[10].find("│  Checking DLPATH.LST           OK"), std::string::npos);
    EXPECT_NE(screen[11].find("│  Checking CMD.LST              OK"), std::string::npos);
    // The found items stand on rows 14 to 17, six blanks inside the border, in the order of the
    // list above.
    for (std::size_t i = 0; i < found.size(); ++i)
      EXPECT_NE(screen[13 + i].find("│      " + found[i]), std::string::npos) << screen[13 + i];
    // The question offers N as its answer.
    EXPECT_NE(screen[18].find("│    Remove Tavrin from this board? (Y/N)  N"), std::string::npos) << screen[18];
    // Nothing is changed while the question stands.
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), cmd_installed);

    // The answer replaces the offered N, then Enter takes it.
    tmux.Type("rm", answer);
    tmux.Keys("rm", "Enter");
    std::vector<std::string> expected;
    if (yes) {
      screen = Lines(tmux.WaitFor("rm", "Press <any key> to exit"));
      ASSERT_EQ(screen.size(), 24u);
      EXPECT_EQ(screen[23], std::string(15, ' ') + "Removal successful!  Press <any key> to exit");
      tmux.Keys("rm", "x");
      // Changes are listed in the order they are made: the download list, the command list, then
      // the folders, each list with its backup.
      expected = {"", "Tavrin Install 1.10", "Removal complete", "",
                  "Vanstow made the following change(s) to your PCBoard setup:",
                  "  C:\\DOORS\\DOWNLOAD\\ removed from C:\\PCB\\DLPATH.LST",
                  "  The old list is kept as C:\\PCB\\DLPATH.BAK",
                  "  Command SPLIT removed from C:\\PCB\\CMD.LST",
                  "  The old list is kept as C:\\PCB\\CMD.BAK",
                  "  Folder C:\\DOORS\\USERDATA removed",
                  "  Folder C:\\DOORS\\DOWNLOAD removed",
                  "", "[status 0]"};
    } else {
      expected = {"", "Tavrin Install 1.10", "Removal aborted", "", "Nothing was changed.", "", "[status 1]"};
    }
    EXPECT_EQ(FinalLines(tmux.WaitFor("rm", "[status ")), expected);
    // Y puts both lists back to the original lists, leaves a backup of each and removes both
    // folders. N leaves the files as they were set up, with no backup files.
    EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), yes ? kDlpathLst : kDlpathNew);
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), yes ? kCmdLst : cmd_installed);
    EXPECT_EQ(b.s.Exists("c/PCB/DLPATH.BAK"), yes);
    EXPECT_EQ(b.s.Exists("c/PCB/CMD.BAK"), yes);
    EXPECT_EQ(b.s.Exists("c/DOORS/USERDATA"), !yes);
    EXPECT_EQ(b.s.Exists("c/DOORS/DOWNLOAD"), !yes);
  }
}

}  // namespace
