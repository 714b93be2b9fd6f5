/*
 * Writes one-line failure reports to standard error, each starting with the program's name and
 * flushed at once so it is not held back.
 */
#include "platform/report.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/consoletext.h"
#include "platform/files.h"
#include "platform/stdstreams.h"

namespace plat {

void SayFailure(std::string_view program, std::string_view text) {
  if (IsTerminal(stdout)) return;
  std::string line = std::string(program) + ": " + std::string(text) + "\n";
  PutText(stderr, line);
  std::fflush(stderr);
}

void SayOutputFailure(std::string_view program, int err) {
  std::string line = std::string(program) + ": could not write to standard output";
  // With err 0 no reason is added, so the line ends "could not write to standard output".
  if (err != 0) line += ": " + ErrorText(err);
  line += "\n";
  PutText(stderr, line);
  std::fflush(stderr);
}

}  // namespace plat
