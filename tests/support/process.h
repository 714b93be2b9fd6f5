// Scratch folders, files read and written whole, and runs of a program with
// its output kept apart: what the tests of every part need.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace support {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return dir_; }
  fs::path operator/(const std::string& name) const { return dir_ / name; }

 private:
  fs::path dir_;
};

void WriteFile(const fs::path& path, const std::string& bytes);
std::string ReadFile(const fs::path& path);

// Every regular file under root, as paths relative to it, sorted.
std::vector<std::string> FilesUnder(const fs::path& root);

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs argv[0] (a path, or a name looked for on PATH) in dir with the given
// standard input.  The streams go through files of a scratch folder of their
// own, not pipes: neither a full pipe nor a process that argv leaves behind
// holding them open (a tmux server) can keep the run from ending.
RunResult RunIn(const fs::path& dir, const std::vector<std::string>& argv, const std::string& input = {});

}  // namespace support
