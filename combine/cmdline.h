// mendrix's command line, read as every program here reads its own
// (platform/options.h): its options, then at most one operand (a folder to
// run in, or a control file to use).
#pragma once

#include <string>
#include <vector>

namespace combine {

struct CommandLine {
  enum Answer { kAsk, kYes, kNo } answer = kAsk;  // to the delete prompt
  bool help = false;
  bool version = false;
  bool has_operand = false;
  std::string operand;
  std::string error;  // not empty: the command line is refused, and why
};

// Reads the arguments after the program's name; of -y and -n the last one
// given counts.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The help text, ending in a line end.
extern const char kUsage[];

}  // namespace combine
