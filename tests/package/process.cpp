/*
 * Runs a program in a chosen folder with its standard streams redirected to files in a private
 * temporary folder, then reports its exit status and output. Scratch creates that temporary folder
 * and removes it when it goes out of scope. FilesUnder lists what a folder holds as sorted
 * relative paths.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace shipped {

Scratch::Scratch() {
  std::string templ = (fs::temp_directory_path() / "tavrin-shipped-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so templ must be a writable buffer; afterwards it names
  // the created folder.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
}

Scratch::~Scratch() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  fs::remove_all(dir_, ec);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

RunResult RunIn(const fs::path& dir, const std::vector<std::string>& argv, const std::string& input) {
  // The streams go through files of a scratch folder of their own, so that
  // neither a full pipe nor the program's folder is in the way.
  Scratch io;
  WriteFile(io / "in", input);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open((io / "in").c_str(), O_RDONLY);
    int out = open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(dir.c_str()) != 0) {
      // Status 120 marks a failure to set up the streams or folder, apart from 127 for a failed
      // exec.
      _exit(120);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid) throw std::runtime_error("waitpid failed");
  RunResult r;
  // A signal becomes 128 plus its number, so SIGKILL (9) gives 137.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = ReadFile(io / "out");
  r.err = ReadFile(io / "err");
  return r;
}

std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), root).string());
  }
  // Directory iteration order is unspecified, so the names are sorted.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace shipped
