// Failures as a script reads them: with standard output in a file, each
// failure of mendrix and vanstow is also one line on standard error that
// starts with the program's name, and peekrow stays silent.  And mendrix's
// question, asked once when its output goes through a pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shipped.h"
#include "support/process.h"
#include "support/tmux.h"

namespace shipped {

namespace fs = std::filesystem;
using namespace support;  // scratch folders, runs, tmux

namespace {

std::string Show(const RunResult& r) { return "status " + std::to_string(r.status) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err; }

// A download of three parts of 1000 bytes in dir, as the splitter leaves it.
void LayDownload(const fs::path& dir) {
  Scratch source;
  std::string data;
  for (unsigned i = 0; i < 3000; ++i) data.push_back(static_cast<char>((i * 2654435761u) >> 24));
  WriteFile(source / "DATA.ZIP", data);
  RunResult split = RunIn(dir, {MKSPLIT_PROGRAM, (source / "DATA.ZIP").string(), "3", dir.string()});
  ASSERT_EQ(split.status, 0) << Show(split);
}

struct FailureCase {
  const char* what;
  std::string program;
  std::vector<std::string> args;
  void (*arrange)(const fs::path&);
  int status;
  std::string err;  // standard error, whole
};

TEST(FailureLines, OnStandardErrorWhenOutputIsAFile) {
  const std::vector<FailureCase> cases = {
      {"no control file", MENDRIX_PROGRAM, {}, [](const fs::path&) {}, 1,
       "mendrix: No control file found in this directory.\n"},
      {"a part missing", MENDRIX_PROGRAM, {"-n"},
       [](const fs::path& d) {
         LayDownload(d);
         fs::remove(d / "DATA.002");
       },
       3, "mendrix: part 2 (DATA.002) is missing\n"},
      {"a part of the wrong size", MENDRIX_PROGRAM, {"-n"},
       [](const fs::path& d) {
         LayDownload(d);
         fs::resize_file(d / "DATA.002", 5);
       },
       4, "mendrix: part 2 (DATA.002) is 5 bytes long, not 1000\n"},
      {"a part with a bad check value", MENDRIX_PROGRAM, {"-n"},
       [](const fs::path& d) {
         LayDownload(d);
         std::string part = ReadFile(d / "DATA.003");
         part[10] = static_cast<char>(part[10] ^ 1);
         WriteFile(d / "DATA.003", part);
       },
       5, "mendrix: part 3 (DATA.003) failed its check value\n"},
      {"a control file refused", MENDRIX_PROGRAM, {},
       [](const fs::path& d) { WriteFile(d / "DATA.CTL", "DATA.ZIP\r\n"); }, 2, ""},
      {"a bad command line", MENDRIX_PROGRAM, {"--bogus"}, [](const fs::path&) {}, 64,
       "mendrix: unknown option '--bogus'\nTry 'mendrix --help'.\n"},
      {"no terminal", VANSTOW_PROGRAM, {}, [](const fs::path&) {}, 1,
       "vanstow: this program draws a full screen and needs a terminal: standard input and output are not one\n"},
      {"a lookup in a missing index", PEEKROW_PROGRAM, {"NONE.IDX", "DATA.ZIP"}, [](const fs::path&) {}, 2, ""},
  };
  for (const FailureCase& c : cases) {
    Scratch dir;
    c.arrange(dir.path());
    std::vector<std::string> argv = {c.program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult r = RunIn(dir.path(), argv);
    SCOPED_TRACE(std::string(c.what) + "\n" + Show(r));
    EXPECT_EQ(r.status, c.status);
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    } else if (c.program == MENDRIX_PROGRAM) {
      // One line naming the program and the control file.
      EXPECT_EQ(r.err.rfind("mendrix: The control file DATA.CTL is not usable, ", 0), 0u);
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
    } else {
      EXPECT_EQ(r.err, "");  // peekrow prints nothing during a lookup
    }
  }
}

// A failed write to standard output is said on standard error, and the run
// fails although the download was rebuilt.
TEST(FailureLines, AFailedWriteToStandardOutput) {
  Scratch dir;
  LayDownload(dir.path());
  RunResult r = RunIn(dir.path(), {"sh", "-c", "exec \"$0\" -n >/dev/full", MENDRIX_PROGRAM});
  EXPECT_EQ(r.status, 6) << Show(r);
  EXPECT_EQ(r.err.rfind("mendrix: the report could not be written to standard output", 0), 0u) << Show(r);
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << Show(r);
  EXPECT_EQ(ReadFile(dir / "DATA.ZIP").size(), 3000u);
}

// `mendrix | cat` at a terminal: the question is on the screen once (on
// standard error only), and the answer typed there is taken.
TEST(Question, OnceThroughAPipe) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: the run in a real terminal is skipped";
  Scratch dir;
  LayDownload(dir.path());
  Tmux tmux((dir / "tmux.sock").string());
  tmux.Start("pipe", "cd " + dir.path().string() + " && " + MENDRIX_PROGRAM + " | cat; echo \"[done]\"; sleep 3600", 80,
             25);
  const std::string question = "Should Mendrix delete the parts now?";
  auto count = [&](const std::string& screen) {
    std::size_t n = 0;
    for (std::size_t at = screen.find(question); at != std::string::npos; at = screen.find(question, at + 1)) ++n;
    return n;
  };
  std::string screen = tmux.WaitFor("pipe", question);
  EXPECT_EQ(count(screen), 1u) << screen;
  tmux.Type("pipe", "n");
  tmux.Keys("pipe", "Enter");
  screen = tmux.WaitFor("pipe", "[done]");
  EXPECT_EQ(count(screen), 1u) << screen;
  EXPECT_NE(screen.find("Exiting Mendrix"), std::string::npos) << screen;
  EXPECT_TRUE(fs::exists(dir / "DATA.002"));  // kept: the answer was no
}

}  // namespace
}  // namespace shipped
