// The installer's run: from "Scanning your system...." to the summary, the
// error or the abort message, shown through a Face (the text screen, or
// plain lines).
#pragma once

#include <functional>
#include <string>

#include "install/face.h"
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

// The face that shows the run and the board that the steps work on.
struct Board {
  Face& face;
  plat::DriveMap drives;
};

// The whole run on the text screen.  It never ends the process: ErrorExit
// and AbortInstall end the run and come back here with their outcome.
Outcome RunInstaller(screen::Console& con, const InstallEnv& env);
// The same run through any face.
Outcome RunInstaller(Face& face, const InstallEnv& env);

// The final text of a run: "\n", the banner, "\r\n", then the message.
std::string FinalText(const std::string& message);
// What a run that stopped with an error or an abort had changed: the folders
// it created, the download path list rewritten (and where the old one is),
// the command record added; or that nothing was changed.
std::string ChangesBeforeStop(const InstallState& st);

// Clears the screen to the error text (format with at most one "%s", filled
// with arg) and ends the run with status 1.
[[noreturn]] void ErrorExit(Face& face, const char* format, const std::string& arg = {});
// Clears the screen to the face's abort_text ("Installation aborted") and
// ends the run with status 1.
[[noreturn]] void AbortInstall(Face& face);

// The frame of a run, shared by the installation and the removal: body runs
// with Ctrl+C at a question as an abort; a run that ErrorExit or
// AbortInstall ends comes back as its outcome, with changes() (what it had
// changed by then) shown after its text.
Outcome GuardedRun(Face& face, const std::function<Outcome()>& body, const std::function<std::string()>& changes);

// From the start to a PCBOARD.DAT that exists: DOSDRIVES checked, the
// search, the install folder's paths, the main screen and the path asked
// for (or, in lines, refused when it names nothing).
void FindPcboardDat(Board& board, const InstallEnv& env, InstallState& st);

// A step of the list: its label shown, the work done, "OK".
void RunStep(Board& board, int row, const char* label, const std::function<void()>& work);

// Ends the run with the failure, when there is one.
void Fail(Board& board, const std::optional<Failure>& failure);

// The four steps of the step list, in the order the run calls them.  Each
// returns when its work is done, or ends the run through ErrorExit or
// AbortInstall.
void ReadPcboardDat(Board& board, InstallState& st);
void ReadConferenceRecord(Board& board, InstallState& st);
void AddDownloadPath(Board& board, InstallState& st);
void RegisterCommand(Board& board, InstallState& st);

}  // namespace install
