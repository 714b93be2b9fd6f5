// vanstow: the system operator's installer for Tavrin on a PCBoard board.
// Run from the folder that holds the Tavrin files; takes no arguments.
#include <cstdio>
#include <cstdlib>

#include "install/finaltext.h"
#include "install/run.h"
#include "platform/dirs.h"
#include "platform/self.h"
#include "platform/textscreen.h"
#include "screen/console.h"

int main(int /*argc*/, char** argv) {
  install::InstallEnv env;
  env.program_path = plat::ProgramPath(argv[0]);
  env.cwd = plat::CurrentDirectory();
  if (const char* value = std::getenv("PCBDAT")) env.pcbdat = value;
  if (const char* value = std::getenv("PATH")) env.path = value;
  env.drives = plat::DriveMapFromEnvironment();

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
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  return outcome.status;
}
