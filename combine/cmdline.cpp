/*
 * Turns mendrix's arguments into a CommandLine. Any argument of two or more characters that starts
 * with a dash is an option. Long options match by exact name or by a prefix that points to a
 * single code, and short options can be grouped after one dash. After "--", every argument is an
 * operand. Options and operands may be mixed in any order. Parsing stops at the first bad option
 * with the error set.
 */
#include "combine/cmdline.h"

#include <string_view>

namespace combine {

const char kUsage[] =
    "Usage: mendrix [OPTION]... [FOLDER | CONTROL-FILE]\n"
    "Rebuild a downloaded file from its parts, checking each part's size and\n"
    "check value, as its control file (*.CTL) records them.\n"
    "\n"
    "  -y, --yes         delete the parts and the control file after a good build\n"
    "  -n, --no, --keep  keep them; without -y or -n, mendrix asks\n"
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "\n"
    "Without an operand mendrix runs in the current folder and uses the first\n"
    "*.CTL there, in byte order of the names.  Name a folder to run in it, or a\n"
    "control file to use that one (the parts are looked for beside it).\n"
    "\n"
    "Exit status: 0 built; 1 no control file; 2 control file or target refused,\n"
    "nothing changed; 3 a part is missing; 4 a part has the wrong size; 5 a part\n"
    "failed its check value; 6 a part cannot be used or read, too little space,\n"
    "a read or write error, or the target changed by another program, nothing\n"
    "deleted; 7 built, but a part or the control file could not be deleted;\n"
    "8 another run is working on the control file, nothing changed; 64 bad\n"
    "command line; 128+N stopped by signal N.\n";

namespace {

struct LongOption {
  const char* name;
  char code;
};

// Two names may share a code; FindLong counts a prefix that matches only names of one code as that
// code, not as ambiguous.
constexpr LongOption kLongOptions[] = {
    {"yes", 'y'}, {"no", 'n'}, {"keep", 'n'}, {"help", 'h'}, {"version", 'V'},
};

// Applies one option; false when the code is not one of ours.
bool Apply(char code, CommandLine& cl) {
  switch (code) {
    case 'y': cl.answer = CommandLine::kYes; return true;
    case 'n': cl.answer = CommandLine::kNo; return true;
    case 'h': cl.help = true; return true;
    case 'V': cl.version = true; return true;
    default: return false;
  }
}

// The option that a long name (without its dashes) stands for: an exact
// name, or the start of exactly one name.  0 when none, '?' when several.
char FindLong(std::string_view name) {
  char found = 0;
  for (const auto& o : kLongOptions) {
    std::string_view full = o.name;
    if (full == name) return o.code;
    // An empty name matches no prefix, so "--=x" gives 0 and is reported as unknown; "--ve"
    // matches only "version" and gives 'V'.
    if (!name.empty() && full.substr(0, name.size()) == name) found = (found == 0 || found == o.code) ? o.code : '?';
  }
  return found;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  std::vector<std::string> operands;
  bool options_end = false;
  for (const std::string& arg : args) {
    // A lone "-" or an empty argument is shorter than two bytes and is taken as an operand.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg[1] == '-') {
      std::string_view name = std::string_view(arg).substr(2);
      auto eq = name.find('=');
      // With "--yes=1", eq is 3, the name "yes" gives 'y', and the value makes it an error rather
      // than applying it.
      char code = FindLong(name.substr(0, eq));
      if (code == '?') {
        cl.error = "option '" + arg + "' is ambiguous";
      } else if (code == 0) {
        cl.error = "unknown option '" + arg + "'";
      } else if (eq != std::string_view::npos) {
        cl.error = "option '--" + std::string(name.substr(0, eq)) + "' takes no value";
      } else {
        Apply(code, cl);
      }
    } else {
      // Letters apply left to right, so "-yn" leaves the answer kNo. A bad letter stops the group,
      // but the letters before it have already been applied.
      for (std::size_t i = 1; i < arg.size() && cl.error.empty(); ++i)
        if (!Apply(arg[i], cl)) cl.error = "unknown option '-" + std::string(1, arg[i]) + "'";
    }
    // The first error ends parsing, so a later "--help" is never seen.
    if (!cl.error.empty()) return cl;
  }
  // Operands are counted only after every option has been read, so "a -y b" is refused here.
  if (operands.size() > 1) {
    cl.error = "only one folder or control file may be named";
    return cl;
  }
  if (!operands.empty()) {
    cl.has_operand = true;
    cl.operand = operands.front();
  }
  return cl;
}

}  // namespace combine
