// End to end through a real pseudo-terminal: tmux runs screen_demo in an
// 80 x 25 pane, the test types keys into it and reads the screen back.
// Needs no terminal of its own; skipped when tmux is not installed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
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

// A tmux server of our own, on its own socket, with one session "demo".
class Tmux {
 public:
  explicit Tmux(std::string tmux) : tmux_(std::move(tmux)) {
    static int count = 0;
    socket_ = "tavrin-screen-" + std::to_string(getpid()) + "-" + std::to_string(++count);
  }
  ~Tmux() { Cmd({"kill-server"}); }

  Outcome Cmd(std::vector<std::string> args) {
    args.insert(args.begin(), {tmux_, "-L", socket_, "-f", "/dev/null"});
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
    rows.resize(25);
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
    tmux_ = std::make_unique<Tmux>(tmux_path_);
  }
  void TearDown() override {
    tmux_.reset();
    std::error_code ignored;  // a hung-up demo may still write into it
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // The demo, then a shell that stays, so that the terminal's state after
  // the demo can be read from the live pane.
  std::string DemoCommand(const std::string& extra = "") {
    return Quote(SCREEN_DEMO) + " " + Quote((dir_ / "results").string()) + " " + extra + " 2>" +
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

TEST_F(Terminal, SigtermGivesTheTerminalBack) {
  ASSERT_EQ(tmux_->Start(DemoCommand(), 80, 25).status, 0);
  ASSERT_TRUE(tmux_->WaitForRow(8, "___SPLIT"));
  EXPECT_EQ(tmux_->Format("#{alternate_on},#{keypad_cursor_flag}"), "1,1");
  const int pid = DemoPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_EQ(WaitForDemoEnd(), std::to_string(128 + SIGTERM)) << "ended by the signal itself";
  EXPECT_EQ(tmux_->Format("#{alternate_on},#{keypad_cursor_flag},#{cursor_flag}"), "0,0,1");
  for (const std::string& row : tmux_->Screen()) EXPECT_EQ(row.find("Tavrin"), std::string::npos) << row;
  EXPECT_FALSE(fs::exists(dir_ / "results")) << "ended by the signal";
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

TEST_F(Terminal, CtrlCIsAKey) {
  ASSERT_EQ(tmux_->Start(DemoCommand(), 80, 25).status, 0);
  ASSERT_TRUE(tmux_->WaitForRow(8, "___SPLIT"));
  tmux_->Keys({"C-c"});
  tmux_->Keys({"Tab"});
  ASSERT_TRUE(tmux_->WaitForRow(11, "___42")) << "Ctrl+C did not stop the program";
  tmux_->Keys({"Escape"});
  ASSERT_TRUE(tmux_->WaitForRow(13, "Got [SPLIT] 3 and 42 5"));  // else Esc q would be Alt+Q
  tmux_->Keys({"q"});
  ASSERT_EQ(WaitForDemoEnd(), "0");
  std::map<std::string, std::string> results = ReadResults(dir_ / "results");
  EXPECT_EQ(results["name"], "SPLIT");
  EXPECT_EQ(results["name_code"], "3");
  EXPECT_EQ(results["key"], std::to_string('q'));
}

TEST_F(Terminal, TooSmallIsRefused) {
  ASSERT_EQ(tmux_->Start(DemoCommand(), 70, 20).status, 0);
  ASSERT_EQ(WaitForDemoEnd(), "1");
  std::ifstream in(dir_ / "errors");
  std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(message, "screen_demo: the terminal has 70 columns and 20 rows; it needs at least 80 columns "
                     "and 25 rows\n");
  EXPECT_FALSE(fs::exists(dir_ / "results"));
}

TEST(NoTerminal, IsRefused) {
  Outcome o = RunProgram({SCREEN_DEMO});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "screen_demo: this program draws a full screen and needs a terminal: standard input "
                   "and output are not one\n");
  EXPECT_EQ(o.out, "");
}

}  // namespace
