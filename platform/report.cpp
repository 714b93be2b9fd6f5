#include "platform/report.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/stdstreams.h"

namespace plat {

void SayFailure(std::string_view program, std::string_view text) {
  if (IsTerminal(stdout)) return;
  std::string line = std::string(program) + ": " + std::string(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

int FinishOutput(std::string_view program) {
  errno = 0;
  bool failed = std::fflush(stdout) != 0;
  int err = errno;
  if (!failed && !std::ferror(stdout)) return 0;
  // A write that failed earlier (at a line end) has left no reason behind.
  if (!failed) err = 0;
  SayOutputFailure(program, err);
  return err != 0 ? err : EIO;
}

void SayOutputFailure(std::string_view program, int err) {
  std::string line = std::string(program) + ": could not write to standard output";
  if (err != 0) line += ": " + ErrorText(err);
  line += "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace plat
