// End to end through a real pseudo-terminal: tmux runs screen_demo in a
// pane (80 x 25, and other sizes), the test types keys into it and reads
// the screen back.  Each test has a tmux server of its own on a socket in
// its scratch folder, gone when the test ends.  Needs no terminal of its
// own; skipped when tmux is not installed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // exit status, or -1
  std::string out, err;
};

// Runs argv with stdin from /dev/null; its output and errors.  They go
// through files, not pipes: a tmux server that argv starts keeps its
// descriptors open for as long as it lives.
Outcome RunProgram(const std::vector<std::string>& argv) {
  Outcome o;
  char out_name[] = "/tmp/screen-test-out-XXXXXX";
  char err_name[] = "/tmp/screen-test-err-XXXXXX";
  int out_fd = mkstemp(out_name), err_fd = mkstemp(err_name);
  if (out_fd < 0 || err_fd < 0) return o;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out_fd);
  close(err_fd);
  int status = 0;
  waitpid(pid, &status, 0);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(name);
    return text;
  };
  o.out = slurp(out_name);
  o.err = slurp(err_name);
  return o;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return {};
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A tmux server of our own, on the socket given, with one session "demo";
// the server is killed and the socket removed at the end.
class Tmux {
 public:
  Tmux(std::string tmux, std::string socket) : tmux_(std::move(tmux)), socket_(std::move(socket)) {}
  ~Tmux() {
    Cmd({"kill-server"});
    unlink(socket_.c_str());
  }

  Outcome Cmd(std::vector<std::string> args) {
    args.insert(args.begin(), {tmux_, "-S", socket_, "-f", "/dev/null"});
    return RunProgram(args);
  }

  // Starts the shell command in a cols x rows pane.
  Outcome Start(const std::string& command, int cols, int rows) {
    return Cmd({"new-session", "-d", "-s", "demo", "-x", std::to_string(cols), "-y", std::to_string(rows),
                command});
  }

  // The pane's rows; with_colours: with the escape sequences of their
  // colours in them.
  std::vector<std::string> Screen(bool with_colours = false) {
    std::vector<std::string> rows;
    std::istringstream lines(
        Cmd(with_colours ? std::vector<std::string>{"capture-pane", "-e", "-p", "-t", "demo"}
                         : std::vector<std::string>{"capture-pane", "-p", "-t", "demo"})
            .out);
    std::string line;
    while (std::getline(lines, line)) rows.push_back(line);
    rows.resize(std::max<std::size_t>(rows.size(), 25));
    return rows;
  }

  std::string Format(const std::string& format) {
    std::string out = Cmd({"display-message", "-p", "-t", "demo", format}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  void Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"send-keys", "-t", "demo"});
    Cmd(keys);
  }
  void Text(const std::string& text) { Cmd({"send-keys", "-t", "demo", "-l", text}); }

  // Waits (up to 20 s: the sanitizers are slow) until done says yes.
  bool WaitFor(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }
  bool WaitForRow(int row, const std::string& text) {
    return WaitFor([&] { return Screen()[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos; });
  }

 private:
  std::string tmux_, socket_;
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The colour numbers set by the escape sequences at the start of a row
// (ESC [ 30 m ESC [ 47 m gives 30 47).
std::vector<int> LeadingColours(const std::string& row) {
  std::vector<int> numbers;
  std::size_t i = 0;
  while (row.compare(i, 2, "\x1b[") == 0) {
    std::size_t end = row.find('m', i);
    if (end == std::string::npos) break;
    std::istringstream params(row.substr(i + 2, end - i - 2));
    std::string n;
    while (std::getline(params, n, ';'))
      if (!n.empty()) numbers.push_back(std::stoi(n));
    i = end + 1;
  }
  return numbers;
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
    tmux_path_ = FindProgram("tmux");
    if (tmux_path_.empty()) GTEST_SKIP() << "tmux is not installed: no pseudo-terminal to test through";
    unsetenv("TMUX");                  // not nested in the tmux we may run under
    setenv("LC_ALL", "C.UTF-8", 1);    // the pane's locale: code page 437 as UTF-8 glyphs
    // A folder of each test's own: a demo of an earlier test, hung up on,
    // may still be writing its results.
    std::string dir = (fs::temp_directory_path() / "screen-terminal-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
    tmux_ = std::make_unique<Tmux>(tmux_path_, (dir_ / "tmux").string());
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

  // The demo's exit status, once it has ended; "" if it does not.
  std::string WaitForDemoEnd() {
    std::string status;
    tmux_->WaitFor([&] {
      for (const std::string& row : tmux_->Screen())
        if (row.starts_with("demo-ended ")) status = row.substr(11);
      return !status.empty();
    });
    return status;
  }

  // The demo's process: the child of the pane's shell.
  int DemoPid() {
    const std::string shell = tmux_->Format("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
  }

  std::string tmux_path_;
  fs::path dir_;
  std::unique_ptr<Tmux> tmux_;
};

TEST_F(Terminal, DrawsTheFrameAndEditsFields) {
  ASSERT_EQ(tmux_->Start(DemoCommand("keep"), 80, 25).status, 0);
  ASSERT_TRUE(tmux_->WaitForRow(8, "___SPLIT")) << "the demo did not come up";

  std::vector<std::string> rows = tmux_->Screen();
  EXPECT_EQ(rows[0].find("Tavrin Install 1.10"), 30u) << rows[0];
  EXPECT_EQ(rows[1], Repeat("░", 80));
  EXPECT_EQ(rows[4], Repeat("░", 6) + "┌" + Repeat("─", 65) + "┐" + Repeat("░", 7));
  EXPECT_EQ(rows[5].substr(0, std::string("░░░░░░│").size()), "░░░░░░│");
  EXPECT_EQ(rows[19], Repeat("░", 6) + "└" + Repeat("─", 65) + "┘" + Repeat("░", 7));
  EXPECT_EQ(rows[20], Repeat("░", 80));
  // The PC's colours in the terminal's order (tmux-256color has 16 colours).
  std::vector<std::string> coloured = tmux_->Screen(true);
  EXPECT_EQ(LeadingColours(coloured[0]), (std::vector{30, 47})) << "black on light grey";
  EXPECT_EQ(LeadingColours(coloured[1]), (std::vector{91, 44})) << "light red on blue";
  EXPECT_TRUE(tmux_->WaitFor([&] { return tmux_->Format("#{cursor_x},#{cursor_y},#{cursor_flag}") == "10,7,1"; }))
      << "the cursor shown on the field's first cell";

  tmux_->Keys({"Right"});
  tmux_->Text("X");
  tmux_->Keys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForRow(11, "___42"));
  rows = tmux_->Screen();
  EXPECT_NE(rows[7].find("│   _______X "), std::string::npos) << rows[7];

  tmux_->Text("12");
  tmux_->Keys({"Escape"});  // a lone Esc, told from a sequence by the wait
  ASSERT_TRUE(tmux_->WaitForRow(13, "Got [X] 3 and 12 5"));
  EXPECT_EQ(tmux_->Format("#{cursor_flag}"), "0") << "hidden between edits";

  tmux_->Keys({"F1"});
  ASSERT_EQ(WaitForDemoEnd(), "0");
  std::map<std::string, std::string> results = ReadResults(dir_ / "results");
  EXPECT_EQ(results["name"], "X");
  EXPECT_EQ(results["name_code"], "3");
  EXPECT_EQ(results["number"], "12");
  EXPECT_EQ(results["number_code"], "5");
  EXPECT_EQ(results["key"], "0");
  EXPECT_EQ(results["scan"], "59");

  // The terminal given back, and the last screen's text left on it.
  EXPECT_EQ(tmux_->Format("#{alternate_on},#{keypad_cursor_flag},#{cursor_flag}"), "0,0,1");
  std::string text;
  for (const std::string& row : tmux_->Screen()) text += row + "\n";
  EXPECT_NE(text.find("Got [X] 3 and 12 5: press a key"), std::string::npos) << text;
  EXPECT_NE(text.find("Key 0 59"), std::string::npos) << text;
}

TEST_F(Terminal, PlainAsciiOutsideUtf8) {
  ASSERT_EQ(tmux_->Start("LC_ALL=C " + DemoCommand(), 80, 25).status, 0);
  ASSERT_TRUE(tmux_->WaitForRow(8, "___SPLIT"));
  std::vector<std::string> rows = tmux_->Screen();
  EXPECT_EQ(rows[1], std::string(80, ':'));
  EXPECT_EQ(rows[4], std::string(6, ':') + "+" + std::string(65, '-') + "+" + std::string(7, ':'));
  EXPECT_EQ(rows[5].substr(0, 7), "::::::|");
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
    tmux_ = std::make_unique<Tmux>(tmux_path_, (dir_ / "tmux").string());
    ASSERT_EQ(tmux_->Start(DemoCommand(), size.cols, size.rows).status, 0);
    ASSERT_TRUE(tmux_->WaitForRow(size.top + 8, "___SPLIT")) << "the demo did not come up";
    std::vector<std::string> rows = tmux_->Screen();
    const std::string margin(static_cast<std::size_t>(size.left), ' ');
    for (int r = 0; r < size.top; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], "") << "row " << r + 1 << " cleared";
    auto row = [&](int screen_row) { return rows[static_cast<std::size_t>(size.top + screen_row - 1)]; };
    EXPECT_EQ(row(1), margin + std::string(30, ' ') + "Tavrin Install 1.10");
    EXPECT_EQ(row(2), margin + Repeat("░", 80));
    EXPECT_EQ(row(5), margin + Repeat("░", 6) + "┌" + Repeat("─", 65) + "┐" + Repeat("░", 7));
    EXPECT_EQ(row(21), margin + Repeat("░", 80));
    EXPECT_EQ(row(24), "") << "row 24 holds nothing in the demo";
    std::vector<std::string> coloured = tmux_->Screen(true);
    EXPECT_EQ(ColoursBefore(coloured[static_cast<std::size_t>(size.top + 1)], size.left), (std::vector{91, 44}))
        << "the backdrop's first cell: light red on blue";
    EXPECT_EQ(tmux_->Format("#{cursor_x},#{cursor_y},#{cursor_flag}"),
              std::to_string(size.left + 10) + "," + std::to_string(size.top + 7) + ",1")
        << "the cursor on the field's first cell";
    tmux_->Keys({"Tab"});
    ASSERT_TRUE(tmux_->WaitForRow(size.top + 11, "___42")) << "keys reach it";
    tmux_->Keys({"Tab"});
    ASSERT_TRUE(tmux_->WaitForRow(size.top + 13, "Got [SPLIT] 3 and 42 3"));
    tmux_->Keys({"q"});
    ASSERT_EQ(WaitForDemoEnd(), "0");
  }
}

// Smaller: refused with both sizes, before the screen is touched.
TEST_F(Terminal, TooSmallIsRefused) {
  const std::pair<int, int> sizes[] = {{79, 24}, {80, 23}, {70, 20}};
  for (const auto& [cols, rows] : sizes) {
    tmux_ = std::make_unique<Tmux>(tmux_path_, (dir_ / "tmux").string());
    ASSERT_EQ(tmux_->Start(DemoCommand(), cols, rows).status, 0);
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
  ASSERT_EQ(tmux_->Start(DemoCommand(), 80, 25).status, 0);
  ASSERT_TRUE(tmux_->WaitForRow(8, "___SPLIT"));
  tmux_->Keys({"Right"});

  tmux_->Cmd({"resize-window", "-t", "demo", "-x", "120", "-y", "40"});
  ASSERT_TRUE(tmux_->WaitForRow(8, "Tavrin Install 1.10")) << "centred at once";
  std::vector<std::string> rows = tmux_->Screen();
  EXPECT_EQ(rows[7], std::string(50, ' ') + "Tavrin Install 1.10");
  EXPECT_EQ(rows[0], "");
  EXPECT_TRUE(rows[14].starts_with(std::string(20, ' ') + Repeat("░", 6) + "│   _")) << rows[14];
  EXPECT_TRUE(tmux_->WaitFor([&] { return tmux_->Format("#{cursor_x},#{cursor_y}") == "31,14"; }))
      << "the cursor where the edit left it, at the offset";

  tmux_->Cmd({"resize-window", "-t", "demo", "-x", "70", "-y", "20"});
  const std::string note = "the terminal has 70 columns and 20 rows; it needs at least 80 columns and 24 rows";
  ASSERT_TRUE(tmux_->WaitFor([&] { return Joined(tmux_->Screen(), 1, 5) == note; })) << Joined(tmux_->Screen(), 1, 5);
  tmux_->Text("X");  // typed while the note shows

  tmux_->Cmd({"resize-window", "-t", "demo", "-x", "80", "-y", "24"});
  ASSERT_TRUE(tmux_->WaitForRow(1, "Tavrin Install 1.10"));
  ASSERT_TRUE(tmux_->WaitForRow(8, "_X__SPLI")) << "the key typed under the note was taken";
  tmux_->Keys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForRow(11, "___42"));
  tmux_->Keys({"Enter"});
  tmux_->Keys({"q"});
  ASSERT_EQ(WaitForDemoEnd(), "0");
  EXPECT_EQ(ReadResults(dir_ / "results")["name"], "X");
}

// Each signal that ends a program gives the terminal back first.
TEST_F(Terminal, EndingSignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    tmux_ = std::make_unique<Tmux>(tmux_path_, (dir_ / "tmux").string());
    ASSERT_EQ(tmux_->Start(DemoCommand(), 80, 25).status, 0);
    ASSERT_TRUE(tmux_->WaitForRow(8, "___SPLIT"));
    EXPECT_EQ(tmux_->Format("#{alternate_on},#{keypad_cursor_flag}"), "1,1");
    const int pid = DemoPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_EQ(WaitForDemoEnd(), std::to_string(128 + sig)) << "ended by the signal itself";
    EXPECT_EQ(tmux_->Format("#{alternate_on},#{keypad_cursor_flag},#{cursor_flag}"), "0,0,1");
    for (const std::string& row : tmux_->Screen()) EXPECT_EQ(row.find("Tavrin"), std::string::npos) << row;
    EXPECT_FALSE(fs::exists(dir_ / "results")) << "ended by the signal";
  }
}

TEST_F(Terminal, StoppedAndContinued) {
  ASSERT_EQ(tmux_->Start(DemoCommand(), 80, 25).status, 0);
  ASSERT_TRUE(tmux_->WaitForRow(8, "___SPLIT"));
  const int pid = DemoPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  EXPECT_TRUE(tmux_->WaitFor([&] { return tmux_->Format("#{alternate_on},#{keypad_cursor_flag}") == "0,0"; }))
      << "a stopped program gives the terminal back";
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  EXPECT_TRUE(tmux_->WaitFor([&] { return tmux_->Format("#{alternate_on},#{keypad_cursor_flag}") == "1,1"; }));
  EXPECT_TRUE(tmux_->WaitForRow(8, "___SPLIT")) << "and draws its screen again when it goes on";
  EXPECT_TRUE(tmux_->WaitForRow(1, "Tavrin Install 1.10"));
  tmux_->Keys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForRow(11, "___42"));
}

// Ctrl+Z at a field, as a user does it in a shell with job control: the
// shell gets the terminal back as it was, and fg brings the screen back.
TEST_F(Terminal, CtrlZThenFg) {
  ASSERT_EQ(tmux_->Start("env PS1='$ ' bash --norc --noprofile -i", 80, 25).status, 0);
  ASSERT_TRUE(tmux_->WaitForRow(1, "$"));
  const std::string before = (dir_ / "stty.before").string(), after = (dir_ / "stty.after").string();
  tmux_->Text("stty -g >" + Quote(before) + "; " + Quote(SCREEN_DEMO) + " " + Quote((dir_ / "results").string()));
  tmux_->Keys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForRow(8, "___SPLIT"));
  tmux_->Keys({"Right"});
  tmux_->Keys({"C-z"});
  ASSERT_TRUE(tmux_->WaitFor([&] {
    for (const std::string& row : tmux_->Screen())
      if (row.find("Stopped") != std::string::npos) return true;
    return false;
  })) << "the shell took over";
  EXPECT_EQ(tmux_->Format("#{alternate_on},#{keypad_cursor_flag},#{cursor_flag}"), "0,0,1");
  tmux_->Text("stty -g >" + Quote(after) + "; echo back-$((40+2))");
  tmux_->Keys({"Enter"});
  ASSERT_TRUE(tmux_->WaitFor([&] {
    for (const std::string& row : tmux_->Screen())
      if (row == "back-42") return true;
    return false;
  }));
  std::ifstream b(before), a(after);
  std::string modes_before, modes_after;
  std::getline(b, modes_before);
  std::getline(a, modes_after);
  EXPECT_FALSE(modes_before.empty());
  EXPECT_EQ(modes_after, modes_before) << "the terminal's modes as they were";

  tmux_->Text("fg");
  tmux_->Keys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForRow(8, "___SPLIT")) << "drawn again";
  EXPECT_TRUE(tmux_->WaitForRow(1, "Tavrin Install 1.10"));
  EXPECT_EQ(tmux_->Format("#{alternate_on},#{keypad_cursor_flag}"), "1,1");
  tmux_->Text("Y");  // the cursor still on the second cell
  tmux_->Keys({"Enter"});
  ASSERT_TRUE(tmux_->WaitForRow(11, "___42"));
  tmux_->Keys({"Enter"});
  tmux_->Keys({"q"});
  ASSERT_TRUE(tmux_->WaitFor([&] { return fs::exists(dir_ / "results"); }));
  EXPECT_TRUE(tmux_->WaitFor([&] { return ReadResults(dir_ / "results")["name"] == "Y"; }));
}

// Ctrl+C is no key for a field: without an interrupt handler of the
// program's own, it leaves the field as Escape does.
TEST_F(Terminal, CtrlCLeavesAFieldAsEscape) {
  ASSERT_EQ(tmux_->Start(DemoCommand(), 80, 25).status, 0);
  ASSERT_TRUE(tmux_->WaitForRow(8, "___SPLIT"));
  tmux_->Text("AB");
  tmux_->Keys({"C-c"});
  ASSERT_TRUE(tmux_->WaitForRow(11, "___42")) << "Ctrl+C left the field and did not end the program";
  tmux_->Keys({"C-c"});
  ASSERT_TRUE(tmux_->WaitForRow(13, "Got [AB] 5 and 42 5"));
  tmux_->Keys({"q"});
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
  const std::string tic = FindProgram("tic");
  if (tic.empty()) GTEST_SKIP() << "tic is not installed: no terminal of 16 colours to test with";
  ASSERT_EQ(RunProgram({tic, "-x", "-o", terminfo.string(), (dir_ / "t16.src").string()}).status, 0);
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
    tmux_ = std::make_unique<Tmux>(tmux_path_, (dir_ / "tmux").string());
    ASSERT_EQ(tmux_->Start(DemoCommand("", "TERMINFO=" + Quote(terminfo.string()) + " TERM=" + c.term), 80, 25).status,
              0);
    ASSERT_TRUE(tmux_->WaitForRow(8, "___SPLIT"));
    std::vector<std::string> coloured = tmux_->Screen(true);
    EXPECT_EQ(ColoursBefore(coloured[0], 0), c.title);
    EXPECT_EQ(ColoursBefore(coloured[1], 0), c.backdrop);
    EXPECT_EQ(ColoursBefore(coloured[6], 9), c.label);
    EXPECT_TRUE(tmux_->Screen()[6].starts_with(Repeat("░", 6) + "│  Name:")) << "readable";
    tmux_->Keys({"Escape"});
    tmux_->Keys({"Escape"});
    ASSERT_TRUE(tmux_->WaitForRow(13, "Got [SPLIT] 5 and 42 5"));
    tmux_->Keys({"q"});
    ASSERT_EQ(WaitForDemoEnd(), "0");
  }
}

TEST(NoTerminal, IsRefused) {
  Outcome o = RunProgram({SCREEN_DEMO});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "screen_demo: this program draws a full screen and needs a terminal: standard input "
                   "and output are not one\n");
  EXPECT_EQ(o.out, "");
}

}  // namespace
