#include "combine/cmdline.h"

#include "platform/options.h"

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
    "Options come before the operand; \"--\" ends them.  On Windows, /? shows\n"
    "this help too.\n"
    "\n"
    "Exit status: 0 built; 1 no control file; 2 control file or target refused,\n"
    "nothing changed; 3 a part is missing; 4 a part has the wrong size; 5 a part\n"
    "failed its check value; 6 a part cannot be used or read, too little space,\n"
    "a read or write error, or the target changed by another program, nothing\n"
    "deleted; 7 built, but a part or the control file could not be deleted;\n"
    "8 another run is working on the control file, nothing changed; 64 bad\n"
    "command line; 128+N stopped by signal N.\n";

namespace {

constexpr plat::Option kOptions[] = {
    {'y', "yes"},
    {'n', "no"},
    {'n', "keep", false},
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  plat::CommandLineRules rules;
  rules.max_operands = 1;
  rules.slash_help = plat::HostTakesSlashHelp();
  plat::ParsedCommandLine parsed = plat::ReadCommandLine(args, kOptions, rules);
  CommandLine cl;
  cl.error = parsed.error;
  cl.help = parsed.help;
  cl.version = parsed.version;
  for (const plat::GivenOption& o : parsed.options) cl.answer = o.code == 'y' ? CommandLine::kYes : CommandLine::kNo;
  if (!parsed.operands.empty()) {
    cl.has_operand = true;
    cl.operand = parsed.operands.front();
  }
  return cl;
}

}  // namespace combine
