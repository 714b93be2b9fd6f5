// Scratch folders, downloads cut into parts, and runs of a program in them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace fixture {

namespace fs = std::filesystem;

// Scratch folders and files read and written whole, as every part's tests
// have them.
using support::ReadFile;
using support::Scratch;
using support::WriteFile;

// The names in a folder, sorted.
std::vector<std::string> ListFolder(const fs::path& dir);

// Bytes that differ from position to position, so a misplaced block shows.
std::string Pattern(std::size_t n, unsigned seed);

struct Download {
  std::string FName;
  std::string data;                // what the target must hold when rebuilt
  std::vector<std::string> parts;  // the bytes of parts 1..n
  std::string control;             // the control file, CR LF line ends
};

// Cuts data into parts of the given sizes (which must add up to its length)
// with a control file naming FName.
Download Split(const std::string& FName, const std::string& data, const std::vector<std::size_t>& sizes);

// Writes the parts as <FName minus extension>.001 ... and the control file as
// control_name into dir.
void Lay(const fs::path& dir, const Download& d, const std::string& control_name);

struct RunResult {
  int status = -1;  // exit status, 128 + signal, or -2 when it had to be killed after a minute
  std::string out;  // standard output
  std::string err;  // standard error
};

struct RunOptions {
  std::vector<std::string> args;
  bool no_stdin = false;          // start it with standard input closed, not just empty
  bool unprivileged = false;      // as root, run it as the user nobody (kNobody)
  long long file_size_limit = -1; // a limit on the size of the files it writes (SIGXFSZ ignored)
  std::vector<std::string> env;   // NAME=VALUE settings added to its environment
  std::string stdout_file;        // not empty: standard output goes to this file (/dev/full), not read
  enum Terminal { kNoTerminal, kInputTerminal, kOutputTerminal } terminal = kNoTerminal;
  // kInputTerminal: standard input is a terminal (no echo) that is handed
  // the input; kOutputTerminal: standard output is one (no output
  // processing), read as out.
};

inline constexpr unsigned kNobody = 65534;

// Runs program in dir with the given standard input (closed after it).
RunResult RunIn(const fs::path& dir, const std::string& program, const std::string& input,
                const std::vector<std::string>& args = {});
RunResult RunIn(const fs::path& dir, const std::string& program, const std::string& input, const RunOptions& options);

// Gives dir and everything in it to the user nobody (for runs with
// unprivileged set); does nothing unless the test runs as root.
void GiveToNobody(const fs::path& dir);

// A program running in a folder, its standard input a pipe kept open and
// its standard output read as it comes.
class Child {
 public:
  // ignored: signals the program starts with ignored, as under nohup
  // (POSIX only).
  Child(const fs::path& dir, const std::string& program, const std::vector<std::string>& args = {},
        const std::vector<int>& ignored = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads standard output until it holds text; false when the output ends
  // (or a minute passes) first.
  bool ReadUntil(const std::string& text);
  const std::string& out() const { return out_; }
#ifdef _WIN32
  // Sends it a Ctrl+Break (the test must have a console, which it shares).
  bool Break();
#else
  void Signal(int sig);
#endif
  void Input(const std::string& bytes);
  // Closes its input, reads the rest of its output and gives its status.
  int Wait();

 private:
  bool ReadSome();  // false at the end of the output, or after a minute without any

#ifdef _WIN32
  void* process_ = nullptr;
  void* in_ = nullptr;
  void* out_pipe_ = nullptr;
#else
  int pid_ = -1;
  int in_ = -1, out_fd_ = -1;
#endif
  std::string out_;
};

}  // namespace fixture
