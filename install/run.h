// The installer's run on the text screen: from "Scanning your system...."
// to the summary, the error screen or the abort message.
#pragma once

#include <string>

#include "install/locate.h"
#include "install/state.h"
#include "platform/dospath.h"
#include "screen/console.h"

namespace install {

// How a run ended: its exit status, and the final text (an empty row, the
// banner, the message) that is left on the cleared screen and that the
// program shows again in the terminal once the screen is given back.  After
// an error or an abort, changes follows it on the screen and in the
// terminal: what the run had changed before it stopped, or that it had
// changed nothing.
struct Outcome {
  int status;
  std::string final_text;
  std::string changes{};
};

// The screen and the board that the steps work on.
struct Board {
  screen::Console& con;
  plat::DriveMap drives;
};

// The whole run.  It never ends the process: ErrorExit and AbortInstall end
// the run and come back here with their outcome.
Outcome RunInstaller(screen::Console& con, const InstallEnv& env);

// The final text of a run: "\n", the banner, "\r\n", then the message.
std::string FinalText(const std::string& message);
// What a run that stopped with an error or an abort had changed: the folders
// it created, the download path list rewritten (and where the old one is),
// the command record added; or that nothing was changed.
std::string ChangesBeforeStop(const InstallState& st);

// Clears the screen to the error text (format with at most one "%s", filled
// with arg) and ends the run with status 1.
[[noreturn]] void ErrorExit(screen::Console& con, const char* format, const std::string& arg = {});
// Clears the screen to "Installation aborted" and ends the run with status 1.
[[noreturn]] void AbortInstall(screen::Console& con);

// The four steps of the step list, in the order the run calls them.  Each
// returns when its work is done, or ends the run through ErrorExit or
// AbortInstall.
void ReadPcboardDat(Board& board, InstallState& st);
void ReadConferenceRecord(Board& board, InstallState& st);
void AddDownloadPath(Board& board, InstallState& st);
void RegisterCommand(Board& board, InstallState& st);

}  // namespace install
