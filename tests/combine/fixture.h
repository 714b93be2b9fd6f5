// Scratch folders, downloads cut into parts, and runs of a program in them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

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
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output
};

// Runs program in dir with the given standard input (closed after it).
RunResult RunIn(const fs::path& dir, const std::string& program, const std::string& input,
                const std::vector<std::string>& args = {});

}  // namespace fixture
