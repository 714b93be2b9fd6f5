/*
 * Builds downloads cut into parts, each with a control file, and starts programs in scratch
 * folders for the tests. Split produces the parts and CR LF control text, and Lay writes them to a
 * folder. RunIn runs a program to its end with its input written in full and then closed, and
 * gathers standard output and standard error. Child keeps a program running: ReadUntil gathers
 * output into out_, Input writes to it, and Wait closes its input, drains its output and reaps it.
 * The destructor kills the program if Wait has not run yet. On POSIX this uses fork, pipes and
 * poll, with a minute of silence as the limit. On Windows the options that need POSIX are refused.
 */
#include "fixture.h"

#ifdef _WIN32
#include <windows.h>

#include "win/process.h"
#else
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <csignal>
#include <stdexcept>

#include "combine/control.h"
#include "combine/crc32.h"

namespace fixture {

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
  // The control text starts with the name and the part count. Each part then adds its offset,
  // length and check value; Split("A.ZIP", "aaaa", {4}) gives "A.ZIP\r\n1\r\n0\r\n4\r\n" followed
  // by the value and "\r\n".
  Download d{FName, data, {}, FName + "\r\n" + std::to_string(sizes.size()) + "\r\n"};
  std::size_t offset = 0;
  for (std::size_t len : sizes) {
    // substr stops at the data's end, so sizes past it give short parts, and the check below
    // throws.
    std::string part = data.substr(offset, len);
    std::uint32_t crc = 0;
    // Blocks of 16384 fit the 16-bit count. An empty part skips the loop and records 0.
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

RunResult RunIn(const fs::path& dir, const std::string& program, const std::string& input,
                const std::vector<std::string>& args) {
  RunOptions options;
  options.args = args;
  return RunIn(dir, program, input, options);
}

#ifdef _WIN32
constexpr DWORD kMinuteMs = 60 * 1000;

// Windows starts a program with its arguments, its input (or no input
// handle at all) and its two output streams; a terminal, another user and a
// file-size limit are POSIX's, and the tests that need them are skipped
// there.
RunResult RunIn(const fs::path& dir, const std::string& program, const std::string& input, const RunOptions& options) {
  if (options.unprivileged || options.file_size_limit >= 0 || options.terminal != RunOptions::kNoTerminal ||
      !options.env.empty() || !options.stdout_file.empty())
    throw std::logic_error("a run on a terminal, as another user, with a file-size limit, an environment or an "
                           "output file of its own is POSIX only");
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  auto got = wintest::Run(program, argv, dir.string(), input, std::nullopt, true, options.no_stdin);
  // A status below zero from wintest::Run is taken to mean that the program never started.
  if (got.status < 0) throw std::runtime_error("cannot start " + program);
  return {got.status, got.out, got.err};
}

// Windows has no user nobody to give the files to.
void GiveToNobody(const fs::path&) {}

Child::Child(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
             const std::vector<int>&) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  auto started = wintest::Start(program, argv, dir.string());
  if (!started) throw std::runtime_error("cannot start " + program);
  process_ = started->process;
  in_ = started->in;
  out_pipe_ = started->out;
}

Child::~Child() {
  if (process_ != nullptr) {
    TerminateProcess(process_, 1);
    Wait();
  }
}

bool Child::ReadSome() {
  // An anonymous pipe cannot be waited on with a time limit: it is looked
  // at every few milliseconds until bytes are there or its writer is gone.
  const ULONGLONG until = GetTickCount64() + kMinuteMs;
  for (;;) {
    DWORD ready = 0;
    // A failing peek, as when the writer has gone, counts as the end of the output.
    if (!PeekNamedPipe(out_pipe_, nullptr, 0, nullptr, &ready, nullptr)) return false;
    if (ready > 0) {
      char buf[4096];
      DWORD n = 0;
      // Reading no more than is ready keeps ReadFile from blocking.
      if (!::ReadFile(out_pipe_, buf, std::min<DWORD>(ready, sizeof buf), &n, nullptr) || n == 0) return false;
      out_.append(buf, n);
      return true;
    }
    if (GetTickCount64() >= until) return false;
    Sleep(5);
  }
}

bool Child::ReadUntil(const std::string& text) {
  // out_ is searched whole each time, so text that came before this call also counts.
  while (out_.find(text) == std::string::npos)
    if (!ReadSome()) return false;
  return true;
}

bool Child::Break() { return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, GetProcessId(process_)) != 0; }

void Child::Input(const std::string& bytes) {
  DWORD put = 0;
  if (!::WriteFile(in_, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) || put != bytes.size())
    throw std::runtime_error("cannot write to the child");
}

int Child::Wait() {
  // Closing the input first lets a program waiting to read see the end of its input, so the drain
  // below can finish.
  if (in_ != nullptr) CloseHandle(in_);
  in_ = nullptr;
  if (out_pipe_ != nullptr) {
    while (ReadSome()) {
    }
    CloseHandle(out_pipe_);
    out_pipe_ = nullptr;
  }
  WaitForSingleObject(process_, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  CloseHandle(process_);
  process_ = nullptr;
  return static_cast<int>(code);
}
#else
namespace {

constexpr int kMinuteMs = 60 * 1000;

// Reads whatever fd has now into to; false at its end.
bool Drain(int fd, std::string& to) {
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) to.append(buf, static_cast<std::size_t>(n));
  return n > 0 || (n < 0 && errno == EINTR);
}

// A program ended by SIGINT (2) gives 128 + 2 = 130.
int StatusOf(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }

}  // namespace

RunResult RunIn(const fs::path& dir, const std::string& program, const std::string& input, const RunOptions& options) {
  // With SIGPIPE ignored, a write to a program that has already exited fails with EPIPE instead of
  // ending the test.
  std::signal(SIGPIPE, SIG_IGN);  // a program that ends before reading its input
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  // Dropping to nobody is possible only as root. Otherwise the run stays under the caller's own
  // user.
  bool drop = options.unprivileged && geteuid() == 0;
  // A terminal in place of one of the pipes: the test holds its master side.
  int master = -1, slave = -1;
  if (options.terminal != RunOptions::kNoTerminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no terminal");
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios t{};
    if (slave < 0 || tcgetattr(slave, &t) != 0) throw std::runtime_error("no terminal");
    // With echo off, the input handed to the terminal does not come back as output. With OPOST
    // off, "\n" is not turned into "\r\n".
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &t);
  }
  pid_t pid = fork();
  if (pid == 0) {
    if (options.no_stdin)
      close(0);
    else
      dup2(options.terminal == RunOptions::kInputTerminal ? slave : in_pipe[0], 0);
    dup2(options.terminal == RunOptions::kOutputTerminal ? slave : out_pipe[1], 1);
    if (!options.stdout_file.empty()) {
      int out = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      // Exit codes 123 to 127 tell which step in the child failed: the output file, the size
      // limit, the user change, the folder change or the exec.
      if (out < 0 || dup2(out, 1) != 1) _exit(123);
    }
    dup2(err_pipe[1], 2);
    for (const auto& setting : options.env) putenv(const_cast<char*>(setting.c_str()));
    // Every original pipe and terminal descriptor is closed here so that only 0, 1 and 2 remain. A
    // stray write end left open would keep the parent's reads from ever seeing end of file.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], master, slave})
      if (fd >= 0) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(126);
    // setgroups and setgid come before setuid, because once the user is nobody the process may no
    // longer change its groups.
    if (drop && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(125);
    if (options.file_size_limit >= 0) {
      // With SIGXFSZ ignored, a write past the limit fails with EFBIG, "File too large", instead
      // of killing the program.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv searches no PATH, so program must be a path to the file.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // The parent drops its copy of the terminal's slave side, so once the program exits, the master
  // sees that side gone.
  if (slave >= 0) close(slave);
  // The input is small; the program reads it only at the end, so write it
  // first and close, then collect the output.
  int in_fd = options.terminal == RunOptions::kInputTerminal ? master : in_pipe[1];
  std::size_t put = 0;
  while (!options.no_stdin && put < input.size()) {
    ssize_t n = write(in_fd, input.data() + put, input.size() - put);
    // A failed write, such as EPIPE from a program that has exited, stops the input, and the
    // output is still collected.
    if (n <= 0) break;
    put += static_cast<std::size_t>(n);
  }
  close(in_pipe[1]);
  if (options.terminal == RunOptions::kOutputTerminal) {
    close(out_pipe[0]);
    // A read on the master that fails once the slave side is gone makes Drain return false, which
    // ends this stream like end of file.
    out_pipe[0] = master;  // read until the terminal's other side is gone
  }
  RunResult r;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  bool killed = false;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // The minute counts from the last event on either stream, not from the start of the run.
    int ready = poll(fds, 2, kMinuteMs);
    if (ready == 0) {  // it hangs: end it, and say so in its status
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (ready < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Hang-ups show in revents too. Drain then reads 0 and the stream is closed.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      if (!Drain(fds[i].fd, i == 0 ? r.out : r.err)) {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  for (const auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // The input terminal's master stays open until the program has been reaped.
  if (options.terminal == RunOptions::kInputTerminal) close(master);
  // A killed run reports -2 whatever the wait status says.
  r.status = killed ? -2 : StatusOf(wstatus);
  return r;
}

void GiveToNobody(const fs::path& dir) {
  // Giving files to another user needs root, so for any other user this does nothing.
  if (geteuid() != 0) return;
  // lchown changes a symbolic link itself, not what it leads to. The directory iterator also does
  // not follow links.
  if (lchown(dir.c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown failed");
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (lchown(e.path().c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown failed");
}

Child::Child(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
             const std::vector<int>& ignored) {
  std::signal(SIGPIPE, SIG_IGN);
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    // A test run from a background job may have these ignored: the child
    // must see them.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
    // Signals set to be ignored stay ignored across execv, which is how the program starts as if
    // under nohup.
    for (int sig : ignored) std::signal(sig, SIG_IGN);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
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
  in_ = in_pipe[1];
  out_fd_ = out_pipe[0];
}

Child::~Child() {
  // pid_ is -1 once Wait has run, so a finished program is not killed or waited on again.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

bool Child::ReadSome() {
  pollfd fd{out_fd_, POLLIN, 0};
  int ready = poll(&fd, 1, kMinuteMs);
  // EINTR returns true so that ReadUntil tries again. Any other poll error ends the output.
  if (ready < 0) return errno == EINTR;
  // A minute with no bytes gives false, the same as the end of the output.
  return ready > 0 && Drain(out_fd_, out_);
}

bool Child::ReadUntil(const std::string& text) {
  while (out_.find(text) == std::string::npos)
    if (!ReadSome()) return false;
  return true;
}

void Child::Signal(int sig) { kill(pid_, sig); }

void Child::Input(const std::string& bytes) {
  // A single write is made, and a short one throws as well.
  if (write(in_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot write to the child");
}

int Child::Wait() {
  if (in_ >= 0) close(in_);
  in_ = -1;
  if (out_fd_ >= 0) {
    while (ReadSome()) {
    }
    close(out_fd_);
    out_fd_ = -1;
  }
  int wstatus = 0;
  // waitpid reaps the program, so it is not left as a zombie, and its exit status then goes
  // through StatusOf.
  waitpid(pid_, &wstatus, 0);
  pid_ = -1;
  return StatusOf(wstatus);
}
#endif

}  // namespace fixture
