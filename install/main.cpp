// vanstow: the system operator's installer for Tavrin on a PCBoard board.
// Run from the folder that holds the Tavrin files, without arguments; only
// --help and --version are understood, and answered before any terminal is
// touched.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "install/finaltext.h"
#include "install/run.h"
#include "platform/dirs.h"
#include "platform/self.h"
#include "platform/stdstreams.h"
#include "platform/textscreen.h"
#include "platform/version.h"
#include "screen/console.h"

namespace {

constexpr int EXIT_USAGE = 64;

constexpr char USAGE[] = "usage: vanstow [-h | -V]\n";

constexpr char HELP[] =
    "\n"
    "Installs Tavrin on a PCBoard board.  Run it without arguments, from the\n"
    "folder that holds the Tavrin files, on a terminal of at least 80 columns\n"
    "and 24 rows.  PCBOARD.DAT is taken from PCBDAT, else looked for in the\n"
    "current folder, on the PATH and on the drives mapped by DOSDRIVES.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "See vanstow(8).\n";

bool Print(const char* text) { return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0; }

int Refuse(const char* what, const char* arg) {
  std::fprintf(stderr, "vanstow: %s: %s\n%s", what, arg, USAGE);
  return EXIT_USAGE;
}

// The command line, read before anything else: the exit status of a run that
// ends here (help, version or a bad argument), or -1 to go on and install.
// The first argument decides.
int ReadArguments(int argc, char** argv) {
  if (argc < 2) return -1;
  const char* arg = argv[1];
  if (std::strcmp(arg, "--") == 0) return argc == 2 ? -1 : Refuse("unexpected argument", argv[2]);
  if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) return Print(USAGE) && Print(HELP) ? 0 : 1;
  if (std::strcmp(arg, "-V") == 0 || std::strcmp(arg, "--version") == 0) {
    return std::printf("vanstow %s\n", plat::kVersion) > 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }
  return Refuse(arg[0] == '-' && arg[1] != '\0' ? "unknown option" : "unexpected argument", arg);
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
  if (plat::PutHostLines(stdout, text) != 0 && outcome.status == 0) return 1;
  return outcome.status;
}
