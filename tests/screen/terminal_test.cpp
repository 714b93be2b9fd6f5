// End to end through a real pseudo-terminal: tmux runs screen_demo in a
// pane (80 x 25, and other sizes), the test types keys into it and reads
// the screen back.  Each test has a tmux server of its own on a socket in
// its scratch folder, gone when the test ends.  Needs no terminal of its
// own; skipped when tmux is not installed.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;
using support::Tmux;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The colour numbers set just before the cell at column col (from 0) of a
// row captured with its escape sequences.
std::vector<int> ColoursBefore(const std::string& row, int col) {
  std::vector<int> numbers;
  int at = 0;
  for (std::size_t i = 0; i < row.size();) {
    if (row.compare(i, 2, "\x1b[") == 0) {
      std::size_t end = row.find('m', i);
      if (end == std::string::npos) break;
      std::istringstream params(row.substr(i + 2, end - i - 2));
      std::string n;
      while (std::getline(params, n, ';'))
        if (!n.empty()) numbers.push_back(std::stoi(n));
      i = end + 1;
      continue;
    }
    if (at == col) return numbers;
    numbers.clear();
    ++at;
    ++i;
    while (i < row.size() && (static_cast<unsigned char>(row[i]) & 0xC0) == 0x80) ++i;  // one glyph, one column
  }
  return {};
}

std::map<std::string, std::string> ReadResults(const fs::path& file) {
  std::map<std::string, std::string> results;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq != std::string::npos) results[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return results;
}

class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    if (!support::HaveTmux()) GTEST_SKIP() << "tmux is not installed: no pseudo-terminal to test through";
    unsetenv("TMUX");                  // not nested in the tmux we may run under
    setenv("LC_ALL", "C.UTF-8", 1);    // the pane's locale: code page 437 as UTF-8 glyphs
    // A folder of each test's own: a demo of an earlier test, hung up on,
    // may still be writing its results.
    std::string dir = (fs::temp_directory_path() / "screen-terminal-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
    tmux_ = std::make_unique<Tmux>((dir_ / "tmux").string());
  }
  void TearDown() override {
    tmux_.reset();
    std::error_code ignored;  // a hung-up demo may still write into it
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // The demo, then a shell that stays, so that the terminal's state after
  // the demo can be read from the live pane.
  std::string DemoCommand(const std::string& extra = "", const std::string& env = "") {
    return env + " " + Quote(SCREEN_DEMO) + " " + Quote((dir_ / "results").string()) + " " + extra + " 2>" +
           Quote((dir_ / "errors").string()) + "; echo demo-ended $?; exec sleep 600";
  }

  // The pane's rows, at least 25; with_colours: with the escape sequences
  // of their colours in them.
  std::vector<std::string> Screen(bool with_colours = false) {
    std::vector<std::string> rows;
    std::istringstream lines(tmux_->Capture("demo", with_colours ? std::vector<std::string>{"-e"}
                                                                 : std::vector<std::string>{}));
    std::string line;
    while (std::getline(lines, line)) rows.push_back(line);
    rows.resize(std::max<std::size_t>(rows.size(), 25));
    return rows;
  }

  bool WaitForRow(int row, const std::string& text) {
    return Tmux::Until([&] { return Screen()[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos; });
  }

  // The demo's exit status, once it has ended; "" if it does not.
  std::string WaitForDemoEnd() {
    std::string status;
    Tmux::Until([&] {
      for (const std::string& row : Screen())
        if (row.starts_with("demo-ended ")) status = row.substr(11);
      return !status.empty();
    });
    return status;
  }

  // The demo's process: the child of the pane's shell.
  int DemoPid() {
    const std::string shell = tmux_->Format("demo", "#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
  }

  fs::path dir_;
  std::unique_ptr<Tmux> tmux_;
};

TEST_F(Terminal, DrawsTheFrameAndEditsFields) {
  ASSERT_EQ(tmux_->Start("demo", DemoCommand("keep"), 80, 25).status, 0);
  ASSERT_TRUE(WaitForRow(8, "___SPLIT")) << "the demo did not come up";

  std::vector<std::string> rows = Screen();
  EXPECT_EQ(rows[0].find("Tavrin Install 1.10"), 30u) << rows[0];
  EXPECT_EQ(rows[1], Repeat("░", 80));
  EXPECT_EQ(rows[4], Repeat("░", 6) + "┌" + Repeat("─", 65) + "┐" + Repeat("░", 7));
  EXPECT_EQ(rows[5].substr(0, std::string("░░░░░░│").size()), "░░░░░░│");
  EXPECT_EQ(rows[19], Repeat("░", 6) + "└" + Repeat("─", 65) + "┘" + Repeat("░", 7));
  EXPECT_EQ(rows[20], Repeat("░", 80));
  // The PC's colours in the terminal's order (tmux-256color has 16 colours).
  std::vector<std::string> coloured = Screen(true);
  EXPECT_EQ(ColoursBefore(coloured[0], 0), (std::vector{30, 47})) << "black on light grey";
  EXPECT_EQ(ColoursBefore(coloured[1], 0), (std::vector{91, 44})) << "light red on blue";
  EXPECT_TRUE(Tmux::Until([&] { return tmux_->Format("demo", "#{cursor_x},#{cursor_y},#{cursor_flag}") == "10,7,1"; }))
      << "the cursor shown on the field's first cell";

  tmux_->Keys("demo", "Right");
  tmux_->Type("demo", "X");
  tmux_->Keys("demo", "Enter");
  ASSERT_TRUE(WaitForRow(11, "___42"));
  rows = Screen();
  EXPECT_NE(rows[7].find("│   _______X "), std::string::npos) << rows[7];

  tmux_->Type("demo", "12");
  tmux_->Keys("demo", "Escape");  // a lone Esc, told from a sequence by the wait
  ASSERT_TRUE(WaitForRow(13, "Got [X] 3 and 12 5"));
  EXPECT_EQ(tmux_->Format("demo", "#{cursor_flag}"), "0") << "hidden between edits";

  tmux_->Keys("demo", "F1");
  ASSERT_EQ(WaitForDemoEnd(), "0");
  std::map<std::string, std::string> results = ReadResults(dir_ / "results");
  EXPECT_EQ(results["name"], "X");
  EXPECT_EQ(results["name_code"], "3");
  EXPECT_EQ(results["number"], "12");
  EXPECT_EQ(results["number_code"], "5");
  EXPECT_EQ(results["key"], "0");
  EXPECT_EQ(results["scan"], "59");

  // The terminal given back, and the last screen's text left on it.
  EXPECT_EQ(tmux_->Format("demo", "#{alternate_on},#{keypad_cursor_flag},#{cursor_flag}"), "0,0,1");
  std::string text;
  for (const std::string& row : Screen()) text += row + "\n";
  EXPECT_NE(text.find("Got [X] 3 and 12 5: press a key"), std::string::npos) << text;
  EXPECT_NE(text.find("Key 0 59"), std::string::npos) << text;
}

TEST_F(Terminal, PlainAsciiOutsideUtf8) {
  ASSERT_EQ(tmux_->Start("demo", "LC_ALL=C " + DemoCommand(), 80, 25).status, 0);
  ASSERT_TRUE(WaitForRow(8, "___SPLIT"));
  std::vector<std::string> rows = Screen();
  EXPECT_EQ(rows[1], std::string(80, ':'));
  EXPECT_EQ(rows[4], std::string(6, ':') + "+" + std::string(65, '-') + "+" + std::string(7, ':'));
  EXPECT_EQ(rows[5].substr(0, 7), "::::::|");
}

// The pane's rows from..to (1-based), each with its blanks at both ends
// dropped, joined by one blank.
std::string Joined(const std::vector<std::string>& rows, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t r = from; r <= to && r <= rows.size(); ++r) {
    std::string row = rows[r - 1];
    row.erase(0, row.find_first_not_of(' '));
    row.erase(row.find_last_not_of(' ') + 1);
    if (row.empty()) continue;
    text += (text.empty() ? "" : " ") + row;
  }
  return text;
}

// Any terminal of at least 80 x 24: the screen whole, centred in a larger one.
TEST_F(Terminal, SizesFromEightyByTwentyFour) {
  struct {
    int cols, rows;
    int left, top;  // where the screen's cell (1, 1) is, from 0
  } const sizes[] = {{80, 24, 0, 0}, {120, 40, 20, 7}, {81, 26, 0, 0}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    tmux_ = std::make_unique<Tmux>((dir_ / "tmux").string());
    ASSERT_EQ(tmux_->Start("demo", DemoCommand(), size.cols, size.rows).status, 0);
    ASSERT_TRUE(WaitForRow(size.top + 8, "___SPLIT")) << "the demo did not come up";
    std::vector<std::string> rows = Screen();
    const std::string margin(static_cast<std::size_t>(size.left), ' ');
    for (int r = 0; r < size.top; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], "") << "row " << r + 1 << " cleared";
    auto row = [&](int screen_row) { return rows[static_cast<std::size_t>(size.top + screen_row - 1)]; };
    EXPECT_EQ(row(1), margin + std::string(30, ' ') + "Tavrin Install 1.10");
    EXPECT_EQ(row(2), margin + Repeat("░", 80));
    EXPECT_EQ(row(5), margin + Repeat("░", 6) + "┌" + Repeat("─", 65) + "┐" + Repeat("░", 7));
    EXPECT_EQ(row(21), margin + Repeat("░", 80));
    EXPECT_EQ(row(24), "") << "row 24 holds nothing in the demo";
    std::vector<std::string> coloured = Screen(true);
    EXPECT_EQ(ColoursBefore(coloured[static_cast<std::size_t>(size.top + 1)], size.left), (std::vector{91, 44}))
        << "the backdrop's first cell: light red on blue";
    EXPECT_EQ(tmux_->Format("demo", "#{cursor_x},#{cursor_y},#{cursor_flag}"),
              std::to_string(size.left + 10) + "," + std::to_string(size.top + 7) + ",1")
        << "the cursor on the field's first cell";
    tmux_->Keys("demo", "Tab");
    ASSERT_TRUE(WaitForRow(size.top + 11, "___42")) << "keys reach it";
    tmux_->Keys("demo", "Tab");
    ASSERT_TRUE(WaitForRow(size.top + 13, "Got [SPLIT] 3 and 42 3"));
    tmux_->Keys("demo", "q");
    ASSERT_EQ(WaitForDemoEnd(), "0");
  }
}

// Smaller: refused with both sizes, before the screen is touched.
TEST_F(Terminal, TooSmallIsRefused) {
  const std::pair<int, int> sizes[] = {{79, 24}, {80, 23}, {70, 20}};
  for (const auto& [cols, rows] : sizes) {
    tmux_ = std::make_unique<Tmux>((dir_ / "tmux").string());
    ASSERT_EQ(tmux_->Start("demo", DemoCommand(), cols, rows).status, 0);
    ASSERT_EQ(WaitForDemoEnd(), "1");
    std::ifstream in(dir_ / "errors");
    std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(message, "screen_demo: the terminal has " + std::to_string(cols) + " columns and " +
                           std::to_string(rows) + " rows; it needs at least 80 columns and 24 rows\n");
    EXPECT_FALSE(fs::exists(dir_ / "results"));
  }
}

// Resized while a field is edited: drawn again at once for the new size; a
// note with both sizes while it is too small; the edit goes on throughout.
TEST_F(Terminal, ResizedDuringAnEdit) {
  ASSERT_EQ(tmux_->Start("demo", DemoCommand(), 80, 25).status, 0);
  ASSERT_TRUE(WaitForRow(8, "___SPLIT"));
  tmux_->Keys("demo", "Right");

  tmux_->Cmd({"resize-window", "-t", "demo", "-x", "120", "-y", "40"});
  ASSERT_TRUE(WaitForRow(8, "Tavrin Install 1.10")) << "centred at once";
  std::vector<std::string> rows = Screen();
  EXPECT_EQ(rows[7], std::string(50, ' ') + "Tavrin Install 1.10");
  EXPECT_EQ(rows[0], "");
  EXPECT_TRUE(rows[14].starts_with(std::string(20, ' ') + Repeat("░", 6) + "│   _")) << rows[14];
  EXPECT_TRUE(Tmux::Until([&] { return tmux_->Format("demo", "#{cursor_x},#{cursor_y}") == "31,14"; }))
      << "the cursor where the edit left it, at the offset";

  tmux_->Cmd({"resize-window", "-t", "demo", "-x", "70", "-y", "20"});
  const std::string note = "the terminal has 70 columns and 20 rows; it needs at least 80 columns and 24 rows";
  ASSERT_TRUE(Tmux::Until([&] { return Joined(Screen(), 1, 5) == note; })) << Joined(Screen(), 1, 5);
  tmux_->Type("demo", "X");  // typed while the note shows

  tmux_->Cmd({"resize-window", "-t", "demo", "-x", "80", "-y", "24"});
  ASSERT_TRUE(WaitForRow(1, "Tavrin Install 1.10"));
  ASSERT_TRUE(WaitForRow(8, "_X__SPLI")) << "the key typed under the note was taken";
  tmux_->Keys("demo", "Enter");
  ASSERT_TRUE(WaitForRow(11, "___42"));
  tmux_->Keys("demo", "Enter");
  tmux_->Keys("demo", "q");
  ASSERT_EQ(WaitForDemoEnd(), "0");
  EXPECT_EQ(ReadResults(dir_ / "results")["name"], "X");
}

// Each signal that ends a program gives the terminal back first.
TEST_F(Terminal, EndingSignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    tmux_ = std::make_unique<Tmux>((dir_ / "tmux").string());
    ASSERT_EQ(tmux_->Start("demo", DemoCommand(), 80, 25).status, 0);
    ASSERT_TRUE(WaitForRow(8, "___SPLIT"));
    EXPECT_EQ(tmux_->Format("demo", "#{alternate_on},#{keypad_cursor_flag}"), "1,1");
    const int pid = DemoPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_EQ(WaitForDemoEnd(), std::to_string(128 + sig)) << "ended by the signal itself";
    EXPECT_EQ(tmux_->Format("demo", "#{alternate_on},#{keypad_cursor_flag},#{cursor_flag}"), "0,0,1");
    for (const std::string& row : Screen()) EXPECT_EQ(row.find("Tavrin"), std::string::npos) << row;
    EXPECT_FALSE(fs::exists(dir_ / "results")) << "ended by the signal";
  }
}

TEST_F(Terminal, StoppedAndContinued) {
  ASSERT_EQ(tmux_->Start("demo", DemoCommand(), 80, 25).status, 0);
  ASSERT_TRUE(WaitForRow(8, "___SPLIT"));
  const int pid = DemoPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  EXPECT_TRUE(Tmux::Until([&] { return tmux_->Format("demo", "#{alternate_on},#{keypad_cursor_flag}") == "0,0"; }))
      << "a stopped program gives the terminal back";
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  EXPECT_TRUE(Tmux::Until([&] { return tmux_->Format("demo", "#{alternate_on},#{keypad_cursor_flag}") == "1,1"; }));
  EXPECT_TRUE(WaitForRow(8, "___SPLIT")) << "and draws its screen again when it goes on";
  EXPECT_TRUE(WaitForRow(1, "Tavrin Install 1.10"));
  tmux_->Keys("demo", "Enter");
  ASSERT_TRUE(WaitForRow(11, "___42"));
}

// Ctrl+Z at a field, as a user does it in a shell with job control: the
// shell gets the terminal back as it was, and fg brings the screen back.
TEST_F(Terminal, CtrlZThenFg) {
  ASSERT_EQ(tmux_->Start("demo", "env PS1='$ ' bash --norc --noprofile -i", 80, 25).status, 0);
  ASSERT_TRUE(WaitForRow(1, "$"));
  const std::string before = (dir_ / "stty.before").string(), after = (dir_ / "stty.after").string();
  tmux_->Type("demo", "stty -g >" + Quote(before) + "; " + Quote(SCREEN_DEMO) + " " + Quote((dir_ / "results").string()));
  tmux_->Keys("demo", "Enter");
  ASSERT_TRUE(WaitForRow(8, "___SPLIT"));
  tmux_->Keys("demo", "Right");
  tmux_->Keys("demo", "C-z");
  ASSERT_TRUE(Tmux::Until([&] {
    for (const std::string& row : Screen())
      if (row.find("Stopped") != std::string::npos) return true;
    return false;
  })) << "the shell took over";
  EXPECT_EQ(tmux_->Format("demo", "#{alternate_on},#{keypad_cursor_flag},#{cursor_flag}"), "0,0,1");
  tmux_->Type("demo", "stty -g >" + Quote(after) + "; echo back-$((40+2))");
  tmux_->Keys("demo", "Enter");
  ASSERT_TRUE(Tmux::Until([&] {
    for (const std::string& row : Screen())
      if (row == "back-42") return true;
    return false;
  }));
  std::ifstream b(before), a(after);
  std::string modes_before, modes_after;
  std::getline(b, modes_before);
  std::getline(a, modes_after);
  EXPECT_FALSE(modes_before.empty());
  EXPECT_EQ(modes_after, modes_before) << "the terminal's modes as they were";

  tmux_->Type("demo", "fg");
  tmux_->Keys("demo", "Enter");
  ASSERT_TRUE(WaitForRow(8, "___SPLIT")) << "drawn again";
  EXPECT_TRUE(WaitForRow(1, "Tavrin Install 1.10"));
  EXPECT_EQ(tmux_->Format("demo", "#{alternate_on},#{keypad_cursor_flag}"), "1,1");
  tmux_->Type("demo", "Y");  // the cursor still on the second cell
  tmux_->Keys("demo", "Enter");
  ASSERT_TRUE(WaitForRow(11, "___42"));
  tmux_->Keys("demo", "Enter");
  tmux_->Keys("demo", "q");
  ASSERT_TRUE(Tmux::Until([&] { return fs::exists(dir_ / "results"); }));
  EXPECT_TRUE(Tmux::Until([&] { return ReadResults(dir_ / "results")["name"] == "Y"; }));
}

// Ctrl+C is no key for a field: without an interrupt handler of the
// program's own, it leaves the field as Escape does.
TEST_F(Terminal, CtrlCLeavesAFieldAsEscape) {
  ASSERT_EQ(tmux_->Start("demo", DemoCommand(), 80, 25).status, 0);
  ASSERT_TRUE(WaitForRow(8, "___SPLIT"));
  tmux_->Type("demo", "AB");
  tmux_->Keys("demo", "C-c");
  ASSERT_TRUE(WaitForRow(11, "___42")) << "Ctrl+C left the field and did not end the program";
  tmux_->Keys("demo", "C-c");
  ASSERT_TRUE(WaitForRow(13, "Got [AB] 5 and 42 5"));
  tmux_->Keys("demo", "q");
  ASSERT_EQ(WaitForDemoEnd(), "0");
  std::map<std::string, std::string> results = ReadResults(dir_ / "results");
  EXPECT_EQ(results["name"], "AB");
  EXPECT_EQ(results["name_code"], "5");
  EXPECT_EQ(results["number_code"], "5");
}

// The colours by how many the terminal has: 16 shows the bright ones as
// colours of their own, 8 as bold, none in reverse video.
TEST_F(Terminal, ColoursByTheTerminalsCount) {
  // A terminal of exactly 16 colours, compiled for the test.
  const fs::path terminfo = dir_ / "terminfo";
  {
    std::ofstream src(dir_ / "t16.src");
    src << "tavrin-16color|xterm with exactly 16 colours,\n"
           "\tcolors#16, pairs#256,\n"
           "\tsetaf=\\E[%?%p1%{8}%<%t%p1%{30}%+%e%p1%{82}%+%;%dm,\n"
           "\tsetab=\\E[%?%p1%{8}%<%t%p1%{40}%+%e%p1%{92}%+%;%dm,\n"
           "\tuse=xterm,\n";
  }
  const std::string tic = support::FindProgram("tic");
  if (tic.empty()) GTEST_SKIP() << "tic is not installed: no terminal of 16 colours to test with";
  ASSERT_EQ(support::RunIn(dir_, {tic, "-x", "-o", terminfo.string(), (dir_ / "t16.src").string()}).status, 0);
  struct {
    const char* term;
    std::vector<int> title, backdrop, label;  // colours before (1, 1), (1, 2), (10, 7)
  } const cases[] = {
      {"tavrin-16color", {30, 47}, {91, 44}, {97}},
      {"xterm", {30, 47}, {1, 31, 44}, {37}},  // bold already on from the frame
      {"vt100", {7}, {}, {}},                  // reverse from row 1 on, no colours
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    tmux_ = std::make_unique<Tmux>((dir_ / "tmux").string());
    ASSERT_EQ(tmux_->Start("demo", DemoCommand("", "TERMINFO=" + Quote(terminfo.string()) + " TERM=" + c.term), 80, 25).status,
              0);
    ASSERT_TRUE(WaitForRow(8, "___SPLIT"));
    std::vector<std::string> coloured = Screen(true);
    EXPECT_EQ(ColoursBefore(coloured[0], 0), c.title);
    EXPECT_EQ(ColoursBefore(coloured[1], 0), c.backdrop);
    EXPECT_EQ(ColoursBefore(coloured[6], 9), c.label);
    EXPECT_TRUE(Screen()[6].starts_with(Repeat("░", 6) + "│  Name:")) << "readable";
    tmux_->Keys("demo", "Escape");
    tmux_->Keys("demo", "Escape");
    ASSERT_TRUE(WaitForRow(13, "Got [SPLIT] 5 and 42 5"));
    tmux_->Keys("demo", "q");
    ASSERT_EQ(WaitForDemoEnd(), "0");
  }
}

TEST(NoTerminal, IsRefused) {
  support::RunResult o = support::RunIn(fs::temp_directory_path(), {SCREEN_DEMO});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "screen_demo: this program draws a full screen and needs a terminal: standard input "
                   "and output are not one\n");
  EXPECT_EQ(o.out, "");
}

}  // namespace
