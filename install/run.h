// The installer's run: from "Scanning your system...." to the summary, the
// error or the abort message, shown through a Face (the text screen, or
// plain lines).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// The whole run on the text screen.  It never ends the process: a step's
// failure and an abort end the run and come back here with their outcome.
Outcome RunInstaller(screen::Console& con, const InstallEnv& env);
// The same run through any face.
Outcome RunInstaller(Face& face, const InstallEnv& env);

// The final text of a run: "\n", the banner, "\r\n", then the message.
std::string FinalText(const std::string& message);
// What a run that stopped with an error or an abort had changed: the folders
// it created, the download path list rewritten (and where the old one is),
// the command record added; or that nothing was changed.
std::string ChangesBeforeStop(const InstallState& st);
// That text for any run, given the lines of its changes ("  Folder ...
// created\r\n"); empty lines when it changed nothing.
std::string ChangesText(const std::string& list);

// Clears the screen to the failure's text (its format with at most one
// "%s", filled with its arg) and gives the outcome of the run it stopped:
// status 1.
Outcome Stopped(Face& face, const Failure& failure);
// Clears the screen to the final text of message and gives the outcome of a
// run that is done: status 0.
Outcome Finished(Face& face, const std::string& message);
// Clears the screen to the face's abort_text ("Installation aborted") and
// gives the outcome of the run that the operator stopped: status 1.
Outcome Aborted(Face& face);
// The same, unwinding to GuardedRun, which gives that outcome.  For
// a key read (Escape or Ctrl+C at a question) that must leave the field
// from deep inside; a step that stops returns its failure instead.
[[noreturn]] void AbortRun(Face& face);

// The frame of a run, shared by the installation and the removal: body runs
// with Ctrl+C at a question as an abort; a run that stopped (status 1,
// from Stopped, Aborted or AbortRun) has changes() (what it had changed by then)
// shown after its text.
Outcome GuardedRun(Face& face, const std::function<Outcome()>& body, const std::function<std::string()>& changes);

// From the start to a PCBOARD.DAT that exists: DOSDRIVES checked, the
// search, the install folder's paths, the main screen and the path asked
// for (or, in lines, refused when it names nothing).
std::optional<Failure> FindPcboardDat(Board& board, const InstallEnv& env, InstallState& st);

// A step of the step list: its row and label, and its work, which returns
// its failure.
struct ListedStep {
  int row;
  const char* label;
  std::function<std::optional<Failure>()> work;
};
// The steps in order, each with its label shown, its work done and "OK";
// the first failure stops the list and is returned.
std::optional<Failure> RunSteps(Board& board, const std::vector<ListedStep>& steps);

// The first steps of the step list, in the order the run calls them, and
// the last two of an installation.  Each returns its failure, or nullopt
// when its work is done; an abort at a question unwinds (AbortRun).
std::optional<Failure> ReadPcboardDat(Board& board, InstallState& st);
std::optional<Failure> ReadConferenceRecord(Board& board, InstallState& st);
std::optional<Failure> AddDownloadPath(Board& board, InstallState& st);
std::optional<Failure> RegisterCommand(Board& board, InstallState& st);

}  // namespace install
