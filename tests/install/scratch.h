// Scratch folders and board trees for the installer's tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_install {

namespace fs = std::filesystem;

// A fresh folder under /tmp, removed with its contents.  Its name is short,
// so that host paths below it stay short enough for the command record.
class Scratch {
 public:
  Scratch() {
    std::string templ = "/tmp/vsXXXXXX";
    if (mkdtemp(templ.data()) != nullptr) root_ = templ;
  }
  ~Scratch() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& root() const { return root_; }
  std::string Path(const std::string& rel) const { return (root_ / rel).string(); }

  void Write(const std::string& rel, const std::string& bytes) const {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& rel) const { return fs::exists(root_ / rel); }

 private:
  fs::path root_;
};

// A PCBOARD.DAT of `lines` lines, CR LF after each, whose line 31 and line
// 232 are given; the others are filler.
inline std::string PcboardDat(const std::string& line31, const std::string& line232, int lines = 240) {
  std::string text;
  for (int n = 1; n <= lines; ++n) {
    if (n == 31)
      text += line31;
    else if (n == 232)
      text += line232;
    else
      text += "filler line " + std::to_string(n);
    text += "\r\n";
  }
  return text;
}

// A conference file whose download list field (33 bytes at 517) holds
// field, padded with NULs, followed by other bytes of a record.
inline std::string ConferenceFile(const std::string& field, std::size_t size = 600) {
  std::string bytes(size, 'x');
  std::string padded = field;
  padded.resize(33, '\0');
  bytes.replace(517, 33, padded);
  return bytes;
}

}  // namespace testing_install
