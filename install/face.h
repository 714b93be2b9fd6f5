// What a run of the installer shows and asks, apart from the work: the full
// screen (ScreenFace) for an operator at a terminal, or plain lines
// (LinesFace) for a run from a script.  The run (run.cpp, remove.cpp) calls
// these in its own order and does the same work behind either; a face that
// asks may end the run through AbortRun.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace install {

class Face {
 public:
  virtual ~Face() = default;

  // What Ctrl+C at a question does (nullptr: nothing of the run's own).
  virtual void OnInterrupt(std::function<void()> handler) = 0;
  // "Scanning your system....", while PCBOARD.DAT is looked for.
  virtual void Scanning() = 0;
  // The screen of the run, with the question for the path of PCBOARD.DAT.
  virtual void MainScreen() = 0;
  // The path of PCBOARD.DAT to work with, from the candidate found (nullopt:
  // none was): on the screen the operator's answer, asked until exists says
  // yes; in lines the candidate itself, "" when there is none, which the
  // run then refuses.
  virtual std::string AskPcboardDat(const std::optional<std::string>& candidate,
                                    const std::function<bool(const std::string&)>& exists) = 0;
  // A step of the list begins; it ended well.
  virtual void StepStarted(int row, const char* label) = 0;
  virtual void StepDone(int row, const char* label) = 0;
  // A word on what a step used (the node folder the board's own settings
  // gave), beside its mark.
  virtual void StepNote(int row, const std::string& note) {
    (void)row;
    (void)note;
  }
  // No record of the command list runs Tavrin: the name of the command to
  // set up (stored as CommandName gives it), or nullopt for none.
  virtual std::optional<std::string> AskCommand() = 0;
  // The command question is settled (its record appended, or none wanted).
  virtual void CommandSettled() = 0;
  // A removal's findings (lines of text) shown; does the operator agree?
  virtual bool AskRemoval(const std::vector<std::string>& findings) = 0;
  // The work is done: on the screen, the success line (the text before
  // "  Press <any key> to exit") and a key.
  virtual void Succeeded(const char* success) = 0;
  // The final text of the run, on a cleared screen; and after an error or an
  // abort, what had been changed before it.
  virtual void ShowEnd(const std::string& final_text) = 0;
  virtual void ShowChanges(const std::string& changes) = 0;

  // The message with which AbortRun ends a run of this face.
  const char* abort_text = "Installation aborted\r\n\n";
};

}  // namespace install
