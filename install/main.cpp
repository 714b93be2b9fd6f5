// vanstow: the system operator's installer for Tavrin on a PCBoard board.
// Run from the folder that holds the Tavrin files: on the full screen
// without arguments, or from a script with --yes; --remove takes an
// installation back.  The options are read before any terminal is touched.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "install/cmdlist.h"
#include "install/finaltext.h"
#include "install/lines.h"
#include "install/remove.h"
#include "install/run.h"
#include "install/screenface.h"
#include "platform/dirs.h"
#include "platform/options.h"
#include "platform/report.h"
#include "platform/self.h"
#include "platform/stdstreams.h"
#include "platform/term/textscreen.h"
#include "platform/version.h"
#include "screen/console.h"

namespace {

constexpr char kUsage[] =
    "Usage: vanstow [--remove]\n"
    "       vanstow -y [--command=NAME | --no-command] [PCBOARD.DAT]\n"
    "       vanstow -y --remove [PCBOARD.DAT]\n"
    "       vanstow -h | -V\n";

constexpr char kHelp[] =
    "\n"
    "Installs Tavrin on a PCBoard board, or with --remove takes an installation\n"
    "from this folder back.  Run it from the folder that holds the Tavrin files.\n"
    "Without --yes it asks on a full screen, on a terminal of at least 80\n"
    "columns and 24 rows.  PCBOARD.DAT is taken from the operand (with --yes),\n"
    "else from PCBDAT, else looked for in the current folder, on the PATH and on\n"
    "the drives mapped by DOSDRIVES.\n"
    "\n"
    "  -y, --yes         no screen and no questions: plain lines, each step's\n"
    "                    result, then the final text; a command is set up as\n"
    "                    SPLIT unless told otherwise\n"
    "      --command=NAME  with --yes, set up the command under NAME (1 to 8\n"
    "                    characters, no blanks)\n"
    "      --no-command  with --yes, set up no command\n"
    "      --remove      take back what an installation from this folder adds:\n"
    "                    the DOWNLOAD entry of DLPATH.LST, the CMD.LST records\n"
    "                    that run its TAVRIN.PPE (old lists kept as .BAK), and\n"
    "                    the USERDATA and DOWNLOAD folders when they are empty\n"
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "Options come before the operand; a long one may be cut to any start that\n"
    "names only it (--rem).  On Windows, /? shows this help too.\n"
    "\n"
    "Exit status: 0 done (also when nothing needed changing), 1 an error or an\n"
    "abort, 64 a wrong command line.  See vanstow(8).\n";

// What the command line asks for.
struct Options {
  bool yes = false;
  bool remove = false;
  std::optional<std::string> command{install::kDefaultCommand};  // nullopt: --no-command
  bool command_told = false;
  std::optional<std::string> pcboard_dat;  // the operand
};

bool Print(const std::string& text) { return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0; }

int Refuse(const std::string& what) {
  std::fputs(plat::RefusalText("vanstow", what).c_str(), stderr);
  return plat::kUsageStatus;
}

// The codes of the long-only options.
constexpr char kRemove = 'r', kCommand = 'c', kNoCommand = 'N';

constexpr plat::Option kOptions[] = {
    {'y', "yes"},
    {kRemove, "remove", false},
    {kCommand, "command", false, true},
    {kNoCommand, "no-command", false},
};

// The command line, read before anything else: the exit status of a run that
// ends here (help, version or a wrong command line), or -1 to go on with
// the options read.
int ReadArguments(int argc, char** argv, Options& opt) {
  plat::CommandLineRules rules;
  rules.max_operands = 1;
  rules.slash_help = plat::HostTakesSlashHelp();
  const plat::ParsedCommandLine cl = plat::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), kOptions, rules);
  if (!cl.error.empty()) return Refuse(cl.error);
  if (cl.help) return Print(std::string(kUsage) + kHelp) ? 0 : 1;
  if (cl.version) return Print("vanstow " + std::string(plat::kVersion) + "\n") ? 0 : 1;
  for (const plat::GivenOption& o : cl.options) {
    if (o.code == 'y') {
      opt.yes = true;
    } else if (o.code == kRemove) {
      opt.remove = true;
    } else {
      if (opt.command_told) return Refuse("the command is told only once (--command or --no-command)");
      opt.command_told = true;
      if (o.code == kNoCommand) {
        opt.command.reset();
        continue;
      }
      std::string stored = install::CommandName(o.value);
      if (!install::UsableCommandName(stored) || stored.size() > install::kCommandNameWidth)
        return Refuse("invalid command name '" + o.value + "': it has 1 to 8 characters and no blanks");
      opt.command = stored;
    }
  }
  if (!cl.operands.empty()) opt.pcboard_dat = cl.operands.front();
  if (!opt.yes && opt.pcboard_dat) return Refuse("the PCBOARD.DAT operand goes with --yes");
  if (opt.command_told && !opt.yes) return Refuse("--command and --no-command go with --yes");
  if (opt.command_told && opt.remove) return Refuse("--command and --no-command do not go with --remove");
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (int status = ReadArguments(argc, argv, opt); status >= 0) return status;

  install::InstallEnv env = install::EnvironmentOfProcess(argv[0]);
  // The operand stands where PCBDAT would.
  if (opt.pcboard_dat) env.pcbdat = opt.pcboard_dat;

  install::Outcome outcome{1, {}};
  bool lost_output = false;
  if (opt.yes) {
    install::LinesFace face(
        [&lost_output](const std::string& line) {
          if (plat::PutHostLines(stdout, line + "\n") != 0 || std::fflush(stdout) != 0) lost_output = true;
        },
        opt.command);
    outcome = opt.remove ? install::RunRemoval(face, env) : install::RunInstaller(face, env);
  } else {
    std::string error;
    auto terminal = plat::OpenTerminalScreen(error);
    if (!terminal) {
      outcome.final_text = install::FinalText("Error!  " + error + "\r\n\n");
      outcome.changes = install::ChangesBeforeStop(install::InstallState{});
    } else {
      screen::Console con(*terminal);
      install::ScreenFace face(con);
      outcome = opt.remove ? install::RunRemoval(face, env) : install::RunInstaller(face, env);
    }
  }
  // The terminal is the operator's again: leave the final text where it is
  // read after the program has ended, in the host's lines.
  const std::string text = install::HostText(outcome.final_text + outcome.changes, plat::TerminalColumns());
  // Into a file or a pipe, the failure is also one line on standard error.
  if (outcome.status != 0) plat::SayFailure("vanstow", install::FailureLine(outcome.final_text));
  int err = plat::PutHostLines(stdout, text);
  if (err != 0 || lost_output) {
    plat::SayOutputFailure("vanstow", err);
    if (outcome.status == 0) return 1;
  }
  return outcome.status;
}
