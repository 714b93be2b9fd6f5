// vanstow: the system operator's installer for Tavrin on a PCBoard board.
// Run in the folder that holds the Tavrin files, without arguments; only
// --help and --version are understood, and answered before any terminal is
// touched.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/finaltext.h"
#include "install/run.h"
#include "platform/dirs.h"
#include "platform/options.h"
#include "platform/report.h"
#include "platform/self.h"
#include "platform/stdstreams.h"
#include "platform/textscreen.h"
#include "platform/version.h"
#include "screen/console.h"

namespace {

constexpr char HELP[] =
    "Usage: vanstow [-h | -V]\n"
    "\n"
    "Installs Tavrin on a PCBoard board.  Run it without arguments, in the\n"
    "folder that holds the Tavrin files (TAVRIN.EXE, TAVRIN.PPE, mendrix and\n"
    "peekrow; the installed /usr/sbin/vanstow is run there), on a terminal of\n"
    "at least 80 columns and 24 rows.  PCBOARD.DAT is taken from PCBDAT, else\n"
    "looked for in the current folder, on the PATH and on the drives mapped by\n"
    "DOSDRIVES.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "On Windows, /? shows this help too.\n"
    "\n"
    "Exit status: 0 installed; 1 an error, or the installation was aborted;\n"
    "64 bad command line.  See vanstow(8).\n";

bool Print(const std::string& text) { return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0; }

// The command line, read before anything else: the exit status of a run that
// ends here (help, version or a refused command line), or -1 to go on and
// install.
int ReadArguments(int argc, char** argv) {
  plat::CommandLineRules rules;
  rules.slash_help = plat::HostTakesSlashHelp();
  const plat::ParsedCommandLine cl = plat::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), {}, rules);
  if (!cl.error.empty()) {
    std::fputs(plat::RefusalText("vanstow", cl.error).c_str(), stderr);
    return plat::kUsageStatus;
  }
  if (cl.help) return Print(HELP) ? 0 : 1;
  if (cl.version) return Print("vanstow " + std::string(plat::kVersion) + "\n") ? 0 : 1;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (int status = ReadArguments(argc, argv); status >= 0) return status;

  install::InstallEnv env = install::EnvironmentOfProcess(argv[0]);

  install::Outcome outcome{1, {}};
  {
    std::string error;
    auto terminal = plat::OpenTerminalScreen(error);
    if (!terminal) {
      outcome.final_text = install::FinalText("Error!  " + error + "\r\n\n");
      outcome.changes = install::ChangesBeforeStop(install::InstallState{});
    } else {
      screen::Console con(*terminal);
      outcome = install::RunInstaller(con, env);
    }
  }
  // The terminal is the operator's again: leave the final text where it is
  // read after the program has ended, in the host's lines.
  const std::string text = install::HostText(outcome.final_text + outcome.changes, plat::TerminalColumns());
  // Into a file or a pipe, the failure is also one line on standard error.
  if (outcome.status != 0) plat::SayFailure("vanstow", install::FailureLine(outcome.final_text));
  if (int err = plat::PutHostLines(stdout, text)) {
    plat::SayOutputFailure("vanstow", err);
    if (outcome.status == 0) return 1;
  }
  return outcome.status;
}
