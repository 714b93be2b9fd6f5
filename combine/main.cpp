// mendrix: rebuilds a download from its part files.
//
// Run in the folder that holds the parts and their control file (*.CTL), or
// given that folder or the control file: it checks each part's presence,
// size and check value, appends the parts in order to the target file,
// names every part to fetch again when one is bad, and on success deletes
// the parts and the control file when asked to.

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "combine/cmdline.h"
#include "combine/control.h"
#include "combine/guard.h"
#include "combine/partcheck.h"
#include "combine/run.h"
#include "platform/consoletext.h"
#include "platform/dirs.h"
#include "platform/fileinfo.h"
#include "platform/files.h"
#include "platform/operand.h"
#include "platform/options.h"
#include "platform/report.h"
#include "platform/signals.h"
#include "platform/stdstreams.h"
#include "platform/version.h"

namespace {

using combine::CommandLine;
using combine::ControlFile;
using combine::kBuilt;
using combine::kIoError;
using combine::Printable;
using combine::Step;

constexpr int kUsage = 64;  // the command line was refused

// A failure again as one line on standard error, for a script that reads
// it while the transcript goes to a file or a pipe.
void Failure(const std::string& text) { plat::SayFailure("mendrix", text); }

// The one place that reports why a step stopped the run: each failure on
// standard output and as its line on standard error, the bad parts after
// the one that stopped the build, and the end by a stop signal that came.
int Report(const Step& step, const ControlFile& ctl) {
  for (std::size_t i = 0; i < step.said.size(); ++i) {
    const combine::Said& said = step.said[i];
    bool last = i + 1 == step.said.size();
    plat::PutText(stdout, step.nothing_changed && last ? said.text + "Nothing was changed.\n" : said.text);
    if (!said.line.empty()) Failure(said.line);
  }
  if (step.signal != 0) {
    std::fflush(stdout);
    plat::EndBySignal(step.signal);
  }
  if (step.bad_part != 0) {
    std::fflush(stdout);
    combine::ListOtherBadParts(ctl, step.bad_part);
  }
  return step.status;
}

// Asks whether to delete the parts; true for an answer starting with y or Y.
bool AskToDelete() {
  const char* question = "\nShould Mendrix delete the parts now? ";
  // Output to a file or a pipe while someone sits at the keyboard: the
  // question goes where it is seen, and only there (through tee it would
  // show twice).
  if (!plat::IsTerminal(stdout) && plat::IsTerminal(stdin)) {
    std::fflush(stdout);
    plat::PrintTo(stderr, "%s", question + 1);
    std::fflush(stderr);
  } else {
    plat::Print("%s", question);
    std::fflush(stdout);
  }
  std::string answer;
  plat::ReadInputLine(answer);
  char response = answer.empty() ? '\0' : answer[0];
  return response == 'Y' || response == 'y';
}

// The run, in the current folder; control is the control file to use, or
// empty to take the first *.CTL here.  deleted tells whether anything was.
int Run(std::string control, CommandLine::Answer answer, bool& deleted) {
  plat::Print("\nMendrix\n\n");

  ControlFile ctl;
  plat::File hold;  // the run's hold on the control file, until it ends
  if (Step stop = combine::FindControlFile(control)) return Report(stop, ctl);
  if (Step stop = combine::ReadControl(control, hold, ctl)) return Report(stop, ctl);
  if (Step stop = combine::CheckTarget(control, ctl)) return Report(stop, ctl);
  combine::BuiltTarget built;
  if (Step stop = combine::BuildTarget(ctl, built)) return Report(stop, ctl);

  bool yes = answer == CommandLine::kAsk ? AskToDelete() : answer == CommandLine::kYes;
  int status = kBuilt;
  if (yes) {
    if (Step stop = combine::ReadyToDelete(ctl.FName, built)) return Report(stop, ctl);
    deleted = true;
    Step step = combine::DeleteParts(control, ctl);
    status = Report(step, ctl);
    if (!step) plat::Print("\nYou can also safely delete MENDRIX.EXE now.");
  } else {
    plat::Print("\nYou can safely delete the parts, control file, and MENDRIX.EXE now.");
  }
  plat::Print("\nExiting Mendrix\n");
  return status;
}

// Goes to the folder or the control file named on the command line; control
// is then the control file's name in it, or empty for a folder.  The operand
// is read as the host's shell hands it over (plat::OperandPath): on Windows
// "D:ROOT.CTL" is in D:'s current folder, and "...\My Downloads\"" the folder.
bool EnterOperand(const std::string& given, std::string& control) {
  const std::string operand = plat::OperandPath(given);
  plat::FileInfo info = plat::Inspect(operand, true);
  int err = 0;
  if (info.kind == plat::FileInfo::kFolder) {
    err = plat::ChangeDirectory(operand);
  } else if (info.kind == plat::FileInfo::kRegular) {
    auto slash = operand.find_last_of(plat::kHostSeparators);
    control = slash == std::string::npos ? operand : operand.substr(slash + 1);
    // The folder keeps its separator when it is a root ("/", "C:\").
    const bool root = slash == 0 || (slash == 2 && operand[1] == ':');
    if (slash != std::string::npos) err = plat::ChangeDirectory(operand.substr(0, root ? slash + 1 : slash));
  } else if (info.kind == plat::FileInfo::kMissing) {
    err = info.err;
  } else {
    plat::PrintTo(stderr, "mendrix: %s is %s, neither a folder nor a control file\n", Printable(given).c_str(),
                  plat::KindText(info.kind));
    return false;
  }
  if (err != 0) {
    plat::PrintTo(stderr, "mendrix: %s: %s\n", Printable(given).c_str(), plat::ErrorText(err).c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  plat::GuardStandardStreams();
  plat::SetConsoleBuffering();

  CommandLine cl = combine::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  int status = kBuilt;
  bool deleted = false;
  std::string control;
  if (!cl.error.empty()) {
    plat::PutText(stderr, plat::RefusalText("mendrix", Printable(cl.error)));
    return kUsage;
  }
  if (cl.help) {
    plat::PutText(stdout, combine::kUsage);
  } else if (cl.version) {
    plat::Print("mendrix %s\n", plat::kVersion);
  } else if (cl.has_operand && !EnterOperand(cl.operand, control)) {
    return kUsage;
  } else {
    try {
      status = Run(control, cl.answer, deleted);
    } catch (const std::bad_alloc&) {
      plat::Print("\n\nNot enough memory to go on; nothing was deleted.\n");
      if (!plat::IsTerminal(stdout)) std::fputs("mendrix: not enough memory to go on\n", stderr);
      status = kIoError;
    }
  }
  if (int err = combine::ReportDelivered(stdout)) {
    // Said on standard error wherever standard output goes.  Once parts are
    // gone, status 6 ("nothing deleted") would be untrue.
    plat::PutText(stderr, combine::ReportFailedLine(err, deleted ? "the run had already deleted the parts" : ""));
    if (!deleted && status == kBuilt) return kIoError;
  }
  return status;
}
