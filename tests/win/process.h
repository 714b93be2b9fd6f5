// Starting a program under Windows for the tests: standard input and output
// through pipes, a folder to start in, and PATH for a program named bare.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wintest {

struct Outcome {
  int status = -1;  // the exit code; -1 when it could not be started
  std::string out;  // what it wrote on standard output
  std::string err;  // what it wrote on standard error, when kept
};

// Runs program with args (argv[0] is program itself) in folder cwd, input
// on its standard input (then closed), and waits for it.  With path_list
// set, a bare program name (no folder, ".exe" may be left off) is looked for
// in the folders of that list, as the system's shell looks along PATH, and
// the command line keeps the bare name.  A relative path is taken from cwd.
// With keep_err its standard error is read as err; otherwise it writes on
// the test's own.  With no_input it is started without a standard input
// handle at all (input is then not used).
Outcome Run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
            const std::string& input = {}, const std::optional<std::string>& path_list = std::nullopt,
            bool keep_err = false, bool no_input = false);

// A program started with its standard input and output through pipes that
// the test holds (standard error is the test's own): the handles of the
// process, of the input's writing end and of the output's reading end.
struct Started {
  void* process = nullptr;
  void* in = nullptr;
  void* out = nullptr;
};

// Starts program (a path, absolute or from cwd) with args (argv[0] is
// program itself) in folder cwd, in a console process group of its own (so
// that a Ctrl+Break sent to it reaches it alone); nullopt when it cannot be
// started.
std::optional<Started> Start(const std::string& program, const std::vector<std::string>& args,
                             const std::string& cwd);

// The current folder that the system keeps for a drive ("C:"): the hidden
// variable "=C:" that a shell hands on to the programs it starts, set for as
// long as this lives and put back afterwards.
class DriveFolder {
 public:
  DriveFolder(const std::string& drive, const std::string& folder);
  ~DriveFolder();
  DriveFolder(const DriveFolder&) = delete;
  DriveFolder& operator=(const DriveFolder&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A fresh folder on a drive other than the one path is on (under that
// drive's folder tmp, as wine's Z: has it), removed afterwards; path() is
// empty when there is no such drive.
class ScratchElsewhere {
 public:
  explicit ScratchElsewhere(const std::string& path);
  ~ScratchElsewhere();
  ScratchElsewhere(const ScratchElsewhere&) = delete;
  ScratchElsewhere& operator=(const ScratchElsewhere&) = delete;
  const std::string& path() const { return dir_; }

 private:
  std::string dir_;
};

// This test program's own path.
std::string SelfPath();

}  // namespace wintest
