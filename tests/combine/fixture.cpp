#include "fixture.h"

#ifdef _WIN32
#include "win/process.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <csignal>
#include <stdexcept>

#include "combine/control.h"
#include "combine/crc32.h"

namespace fixture {

Scratch::Scratch() {
  std::string templ = (fs::temp_directory_path() / "tavrin-test-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
}

Scratch::~Scratch() {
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

std::vector<std::string> ListFolder(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

Download Split(const std::string& FName, const std::string& data, const std::vector<std::size_t>& sizes) {
  Download d{FName, data, {}, FName + "\r\n" + std::to_string(sizes.size()) + "\r\n"};
  std::size_t offset = 0;
  for (std::size_t len : sizes) {
    std::string part = data.substr(offset, len);
    std::uint32_t crc = 0;
    for (std::size_t at = 0; at < part.size(); at += 16384) {
      auto n = static_cast<std::uint16_t>(std::min<std::size_t>(16384, part.size() - at));
      crc = combine::UpdateCRC(reinterpret_cast<const unsigned char*>(part.data()) + at, n, crc);
    }
    d.control += std::to_string(offset) + "\r\n" + std::to_string(len) + "\r\n" + std::to_string(crc) + "\r\n";
    d.parts.push_back(part);
    offset += len;
  }
  if (offset != data.size()) throw std::logic_error("part sizes do not add up");
  return d;
}

void Lay(const fs::path& dir, const Download& d, const std::string& control_name) {
  for (std::size_t k = 0; k < d.parts.size(); ++k)
    WriteFile(dir / combine::PartName(d.FName, static_cast<int>(k + 1)), d.parts[k]);
  WriteFile(dir / control_name, d.control);
}

#ifdef _WIN32
RunResult RunIn(const fs::path& dir, const std::string& program, const std::string& input,
                const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  auto got = wintest::Run(program, argv, dir.string(), input);
  return {got.status, got.out};
}
#else
RunResult RunIn(const fs::path& dir, const std::string& program, const std::string& input,
                const std::vector<std::string>& args) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that ends before reading its input
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  // The input is small; the program reads it only at the end, so write it
  // first and close, then collect the output.
  std::size_t put = 0;
  while (put < input.size()) {
    ssize_t n = write(in_pipe[1], input.data() + put, input.size() - put);
    if (n <= 0) break;
    put += static_cast<std::size_t>(n);
  }
  close(in_pipe[1]);
  RunResult r;
  char buf[4096];
  for (ssize_t n; (n = read(out_pipe[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
  close(out_pipe[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return r;
}
#endif

}  // namespace fixture
