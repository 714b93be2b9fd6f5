// The command line as all three programs read it: short options (-y, which
// may be grouped, -yn), long ones (--yes, cut to any start that names one
// option: --ye), "--" ending the options, and the operands after them.  The
// options come first: the first operand ends them, so that an operand such
// as a file named -X.ZIP is never taken for one.  -h/--help and
// -V/--version are everyone's; on Windows "/?" is --help as well.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The status of a refused command line.
inline constexpr int kUsageStatus = 64;

// One option of a program besides help and version.  A long name may be
// given to several options' codes as a second spelling ("keep" beside "no").
struct Option {
  char code;              // its short letter, and what it is reported as
  const char* long_name;  // without the dashes; nullptr for none
  bool short_form = true;  // false: only the long name is accepted
  bool takes_value = false;  // --name=VALUE or --name VALUE (or -c VALUE, -cVALUE)
};

struct GivenOption {
  char code;
  std::string value;
};

struct CommandLineRules {
  // Operands beyond this many are refused, or ignored when extra_ignored.
  std::size_t max_operands = 0;
  bool extra_ignored = false;
  // "/?" is --help (Windows' own way of asking); plat::HostTakesSlashHelp().
  bool slash_help = false;
};

struct ParsedCommandLine {
  bool help = false;
  bool version = false;
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;
  std::string error;  // not empty: the command line is refused, and why
};

// Does this host ask for help with "/?"?  True on Windows.
bool HostTakesSlashHelp();

// Reads the arguments after the program's name.
ParsedCommandLine ReadCommandLine(const std::vector<std::string>& args, std::span<const Option> options,
                                  const CommandLineRules& rules);

// The two lines of a refused command line, for standard error:
// "prog: why\nTry 'prog --help'.\n".
std::string RefusalText(std::string_view program, std::string_view why);

}  // namespace plat
