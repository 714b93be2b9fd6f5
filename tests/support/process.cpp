/*
 * Test helpers for temporary folders, files read and written whole, and programs run to
 * completion. Scratch creates a unique folder with mkdtemp and removes it in its destructor. On
 * POSIX, RunIn uses a Scratch of its own and passes input and output through its files in, out and
 * err.
 */
#include "support/process.h"

#ifdef _WIN32
#include "win/process.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace support {

Scratch::Scratch() {
  std::string templ = (fs::temp_directory_path() / "tavrin-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so afterwards templ holds the name of the folder it
  // created.
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
}

Scratch::~Scratch() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Everything that is not a directory is listed; sorting makes the order independent of how the
    // file system iterates.
    if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), root).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

#ifdef _WIN32
RunResult RunIn(const fs::path& dir, const std::vector<std::string>& argv, const std::string& input) {
  // A bare name is looked for along PATH, as execvp does.
  const char* path = std::getenv("PATH");
  auto got = wintest::Run(argv.at(0), argv, dir.string(), input,
                          path != nullptr ? std::optional<std::string>(path) : std::nullopt, true);
  if (got.status < 0) throw std::runtime_error("cannot start " + argv.at(0));
  return {got.status, got.out, got.err};
}
#else
RunResult RunIn(const fs::path& dir, const std::vector<std::string>& argv, const std::string& input) {
  Scratch io;
  WriteFile(io / "in", input);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open((io / "in").c_str(), O_RDONLY);
    int out = open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Setup failures in the child exit with 120, distinct from the 127 of a failed execvp. _exit
    // skips the atexit handlers and the stdio buffers that fork copied.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(dir.c_str()) != 0) {
      _exit(120);
    }
    std::vector<char*> args;
    // execvp takes non-const pointers but leaves the strings alone, and the list must end with
    // nullptr.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid) throw std::runtime_error("waitpid failed");
  RunResult r;
  // A death by signal maps above 128; for example, SIGKILL (9) gives 137.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  // The files are read only after waitpid has seen the child exit, and io removes them on return.
  r.out = ReadFile(io / "out");
  r.err = ReadFile(io / "err");
  return r;
}
#endif

}  // namespace support
