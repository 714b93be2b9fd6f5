// A tmux server of a test's own, for runs of a program in a real terminal:
// detached sessions of a given size, keys typed into them, their screens read
// back.  The server lives on a socket in the test's scratch folder; it is
// killed and the socket removed when the Tmux object goes.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/process.h"

namespace support {

// The path of an executable name on PATH; "" when there is none.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return {};
}

inline bool HaveTmux() { return !FindProgram("tmux").empty(); }

class Tmux {
 public:
  explicit Tmux(std::string socket) : socket_(std::move(socket)) {}
  ~Tmux() {
    Cmd({"kill-server"});
    unlink(socket_.c_str());
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // A tmux command to this server, run in the socket's folder.
  RunResult Cmd(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
    return RunIn(std::filesystem::path(socket_).parent_path(), args);
  }

  // Starts the shell command in a detached session of cols x rows, with no
  // status row.
  RunResult Start(const std::string& session, const std::string& command, int cols = 80, int rows = 25) {
    return Cmd({"new-session", "-d", "-s", session, "-x", std::to_string(cols), "-y", std::to_string(rows), command,
                ";", "set-option", "-g", "status", "off"});
  }

  // A key by its tmux name (Enter, Escape, C-c, F1, x ...).
  void Keys(const std::string& session, const std::string& key) { Cmd({"send-keys", "-t", session, key}); }
  // Text typed as it stands.
  void Type(const std::string& session, const std::string& text) { Cmd({"send-keys", "-t", session, "-l", text}); }

  // The screen as text; options go to capture-pane (-e: with the escape
  // sequences of the colours; -J: wrapped lines joined).
  std::string Capture(const std::string& session, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"capture-pane", "-p"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-t", session});
    return Cmd(args).out;
  }

  // A tmux format (#{cursor_x} ...) as the session's pane has it.
  std::string Format(const std::string& session, const std::string& format) {
    std::string out = Cmd({"display-message", "-p", "-t", session, format}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // Waits until done says yes, within a generous limit (the sanitizers are
  // slow); what done says last.
  static bool Until(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }

  // The screen once it shows text; the last screen seen if it never does
  // (the caller's checks then fail on it).
  std::string WaitFor(const std::string& session, const std::string& text) {
    std::string screen;
    Until([&] {
      screen = Capture(session);
      return screen.find(text) != std::string::npos;
    });
    return screen;
  }

 private:
  std::string socket_;
};

}  // namespace support
