// vanstow: the system operator's installer for Tavrin on a PCBoard board.
// Run from the folder that holds the Tavrin files; takes no arguments.
#include <cstdio>
#include <cstdlib>

#include "install/run.h"
#include "platform/dirs.h"
#include "platform/self.h"
#include "platform/textscreen.h"
#include "screen/console.h"

int main(int /*argc*/, char** argv) {
  install::InstallEnv env = install::EnvironmentOfProcess(argv[0]);

  install::Outcome outcome{1, {}};
  {
    std::string error;
    auto terminal = plat::OpenTerminalScreen(error);
    if (!terminal) {
      outcome.final_text = install::FinalText("Error!  " + error + "\r\n\n");
    } else {
      screen::Console con(*terminal);
      outcome = install::RunInstaller(con, env);
    }
  }
  // The terminal is ours again: leave the final text where the operator
  // reads it after the program has ended.
  std::fputs(outcome.final_text.c_str(), stdout);
  std::fflush(stdout);
  return outcome.status;
}
