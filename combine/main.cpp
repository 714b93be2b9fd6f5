// mendrix: rebuilds a download from its part files.
//
// Run in the folder that holds the parts and their control file (*.CTL), or
// given that folder or the control file: it checks each part's presence,
// size and check value, appends the parts in order to the target file,
// names every part to fetch again when one is bad, and on success deletes
// the parts and the control file when asked to.

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "combine/append.h"
#include "combine/cmdline.h"
#include "combine/control.h"
#include "combine/crc32.h"
#include "combine/guard.h"
#include "combine/partcheck.h"
#include "platform/consoletext.h"
#include "platform/copy.h"
#include "platform/dirs.h"
#include "platform/dosname.h"
#include "platform/fileinfo.h"
#include "platform/files.h"
#include "platform/operand.h"
#include "platform/options.h"
#include "platform/report.h"
#include "platform/runlock.h"
#include "platform/share.h"
#include "platform/signals.h"
#include "platform/stdstreams.h"
#include "platform/version.h"

namespace {

using combine::CommandLine;
using combine::ControlFile;
using combine::PartEntry;
using combine::PartState;
using combine::Printable;

// Exit statuses.
enum Status {
  kBuilt = 0,           // the target was built (and deleted what was asked)
  kNoControlFile = 1,   // no *.CTL in the folder
  kBadControlFile = 2,  // the control file could not be read or was refused, or the target was
  kPartMissing = 3,
  kPartWrongSize = 4,
  kPartBadCrc = 5,
  kIoError = 6,         // a part not usable or not readable, too little space, the target
                        // could not be created, written, closed or flushed, or was changed
                        // by another program, the report could not be written, or memory
                        // could not be had; nothing deleted
  kNotDeleted = 7,      // built, but a part or the control file could not be deleted
  kBusy = 8,            // another run is working on the control file; nothing changed
  kUsage = 64,          // the command line was refused
};

// A failure again as one line on standard error, for a script that reads
// it while the transcript goes to a file or a pipe.
void Failure(const std::string& text) { plat::SayFailure("mendrix", text); }

// A failure's text on standard output, and its first line as the failure.
PLAT_PRINTF_LIKE(1, 2) void Report(const char* format, ...) {
  std::va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  plat::PutText(stdout, text);
  std::size_t start = text.find_first_not_of('\n');
  if (start != std::string::npos) Failure(text.substr(start, text.find('\n', start) - start));
}

// Everything a control file can hold for 999 parts fits well in this.
constexpr std::size_t kControlReadLimit = 128 * 1024;

// The percentage of a long part, shown after "Loading part N..." on a
// terminal and wiped before the line goes on.
class ProgressLine {
 public:
  explicit ProgressLine(bool on) : on_(on) {}

  void Show(std::int64_t copied, std::int64_t length) {
    if (!on_ || length <= 0) return;
    int percent = static_cast<int>(copied * 100 / length);
    if (percent == shown_) return;
    plat::Print("%3d%%\b\b\b\b", percent);
    shown_ = percent;
  }

  void Clear() {
    if (shown_ < 0) return;
    plat::Print("    \b\b\b\b");
    shown_ = -1;
  }

 private:
  bool on_;
  int shown_ = -1;
};

// The closing lines of every report: which part, and where it lies.
void PartLines(int n, const PartEntry& e) {
  plat::Print("   part: %d\n", n);
  plat::Print(" offset: %ld\n", static_cast<long>(e.offset));
  plat::Print(" length: %ld\n", static_cast<long>(e.length));
}

void MissingReport(int n, const std::string& FPart, const ControlFile& ctl, const PartEntry& e) {
  plat::Print("\n\nPart %d (%s) is missing!\n", n, Printable(FPart).c_str());
  plat::Print("Please locate and place in this directory\n");
  plat::Print("or redownload part:\n");
  plat::Print("   file: %s\n", Printable(ctl.FName).c_str());
  PartLines(n, e);
  Failure("part " + std::to_string(n) + " (" + Printable(FPart) + ") is missing");
}

void WrongSizeReport(int n, const std::string& FPart, const PartEntry& e, std::int64_t actual) {
  plat::Print("\n\nPart %d (%s) is improper size!\n", n, Printable(FPart).c_str());
  plat::Print("expected size: %ld\n", static_cast<long>(e.length));
  plat::Print("  actual size: %" PRId64 "\n\n", actual);
  plat::Print("Please redownload part:\n");
  PartLines(n, e);
  Failure("part " + std::to_string(n) + " (" + Printable(FPart) + ") is " + std::to_string(actual) +
          " bytes long, not " + std::to_string(e.length));
}

void BadCrcReport(int n, const PartEntry& e, const std::string& FPart) {
  plat::Print("\n\nPart %d failed CRC check!\n", n);
  plat::Print("\nPlease redownload part:\n");
  PartLines(n, e);
  Failure("part " + std::to_string(n) + " (" + Printable(FPart) + ") failed its check value");
}

void UnreadableReport(int n, const std::string& FPart, int err) {
  plat::Print("\n\nPart %d (%s) could not be read: %s\n", n, Printable(FPart).c_str(), plat::ErrorText(err).c_str());
  Failure("part " + std::to_string(n) + " (" + Printable(FPart) + ") could not be read: " + plat::ErrorText(err));
}

void NotUsableReport(int n, const std::string& FPart, plat::FileInfo::Kind kind) {
  plat::Print("\n\nPart %d (%s) is not a usable part: it is %s, not an ordinary file.\n", n,
              Printable(FPart).c_str(), plat::KindText(kind));
  Failure("part " + std::to_string(n) + " (" + Printable(FPart) + ") is " + plat::KindText(kind) +
          ", not an ordinary file");
}

// The report for a part that LookAtPart found bad; gives the run's status.
int ReportBadPart(int n, const std::string& FPart, const ControlFile& ctl, const PartEntry& e, const PartState& s) {
  switch (s.kind) {
    case PartState::kMissing: MissingReport(n, FPart, ctl, e); return kPartMissing;
    case PartState::kWrongSize: WrongSizeReport(n, FPart, e, s.actual); return kPartWrongSize;
    case PartState::kNotUsable: NotUsableReport(n, FPart, s.file_kind); return kIoError;
    case PartState::kUnreadable: UnreadableReport(n, FPart, s.err); return kIoError;
    case PartState::kBadCrc: BadCrcReport(n, e, FPart); return kPartBadCrc;
    case PartState::kGood: break;
  }
  return kBuilt;
}

// After the run stopped at part k: every later part that is bad too, so
// the caller fetches them all in one go.  Nothing is copied.
void ListOtherBadParts(const ControlFile& ctl, int k) {
  bool any = false;
  for (int n = k + 1; n <= ctl.Parts; ++n) {
    const PartEntry& e = ctl.entries[static_cast<std::size_t>(n - 1)];
    std::string FPart = combine::PartName(ctl.FName, n);
    PartState s = combine::CheckPart(FPart, e);
    if (s.kind == PartState::kGood) continue;
    if (!any) plat::Print("\nOther parts to fetch again:\n");
    any = true;
    plat::Print("   part %d (%s): %s\n", n, Printable(FPart).c_str(), combine::Describe(s, e).c_str());
  }
}

// Reads the control file whole (up to the most it can meaningfully hold)
// through the run's hold on it.
bool ReadControlBytes(plat::File& In, std::string& bytes, int& err) {
  bytes.resize(kControlReadLimit);
  auto [got, read_err] = In.Read(bytes.data(), bytes.size());
  if (read_err != 0) {
    err = read_err;
    return false;
  }
  bytes.resize(static_cast<std::size_t>(got));
  return true;
}

// Is the target's name safe to create, and is there room for it?  Prints
// the refusal and gives its status, or kBuilt when the target may be made.
int CheckTarget(const std::string& control, const ControlFile& ctl) {
  std::string target = Printable(ctl.FName);
  plat::FileInfo there = plat::Inspect(ctl.FName, false);
  if (there.kind == plat::FileInfo::kLink) {
    Report("%s is a symbolic link; Mendrix does not write through it.\nNothing was changed.\n", target.c_str());
    return kBadControlFile;
  }
  if (there.kind != plat::FileInfo::kMissing && there.kind != plat::FileInfo::kRegular &&
      there.kind != plat::FileInfo::kFolder) {
    Report("%s is %s, not an ordinary file.\nNothing was changed.\n", target.c_str(), plat::KindText(there.kind));
    return kBadControlFile;
  }
  if (there.kind == plat::FileInfo::kRegular) {
    // Another name for the control file or a part (a hard link, another
    // letter case) would be emptied by the creation of the target.
    if (plat::SameFile(there, plat::Inspect(control, true))) {
      Report("%s is the same file as the control file %s.\nNothing was changed.\n", target.c_str(),
             Printable(control).c_str());
      return kBadControlFile;
    }
    for (int n = 1; n <= ctl.Parts; ++n) {
      std::string FPart = combine::PartName(ctl.FName, n);
      if (plat::SameFile(there, plat::Inspect(FPart, true))) {
        Report("%s is the same file as part %d (%s).\nNothing was changed.\n", target.c_str(), n,
               Printable(FPart).c_str());
        return kBadControlFile;
      }
    }
  }

  std::int64_t total = 0;
  for (const PartEntry& e : ctl.entries) total += e.length > 0 ? e.length : 0;
  // Replacing the target frees what it holds, unless another name keeps it.
  std::int64_t given_back = there.kind == plat::FileInfo::kRegular && there.links == 1 ? there.allocated : 0;
  std::int64_t needed = total > given_back ? total - given_back : 0;
  auto free = plat::FreeSpace(".");
  if (free && needed > *free) {
    Report("Not enough space for %s: %" PRId64 " bytes are needed, %" PRId64 " are free.\nNothing was changed.\n",
           target.c_str(), needed, *free);
    return kIoError;
  }
  return kBuilt;
}

// A stop signal came during the copy: the target is cut back to the parts
// that passed, the run ends by that signal, and no part is deleted.
[[noreturn]] void Interrupted(int sig, plat::File& Out, const ControlFile& ctl, int passed, std::int64_t passed_end) {
  int err = 0;
  if (combine::CutBackTo(Out, passed_end, err) == combine::CutBack::kShorter)
    Report("\n\nInterrupted: %s was cut short by another program and is left as it is; no part was deleted.\n",
           Printable(ctl.FName).c_str());
  else
    Report("\n\nInterrupted: %s cut back to the parts that passed (%d of %d); no part was deleted.\n",
           Printable(ctl.FName).c_str(), passed, static_cast<int>(ctl.Parts));
  std::fflush(stdout);
  plat::EndBySignal(sig);
}

// How a part's copy ended.
enum class Copied { kOk, kBadPart, kWriteFailed, kStopped };

// Appends part n to the target through the appender and gives its check
// value.  On a failure prints a message naming the part and the target; the
// target then holds the earlier parts only.
Copied CopyPart(int n, const std::string& FPart, const ControlFile& ctl, const PartEntry& e,
                combine::PartAppender& appender, ProgressLine& progress, std::uint32_t& newcrc) {
  newcrc = 0;
  if (e.length == 0) return Copied::kOk;  // an empty part may even be absent: nothing to read
  plat::File In2;
  if (int err = plat::OpenRegular(FPart, In2)) {
    UnreadableReport(n, FPart, err);
    return Copied::kBadPart;
  }
  combine::AppendResult r = appender.Append(In2, e.length);
  progress.Clear();
  std::string part = Printable(FPart);
  switch (r.kind) {
    case combine::AppendResult::kOk:
      newcrc = r.crc;
      return Copied::kOk;
    case combine::AppendResult::kStopped:
      return Copied::kStopped;
    case combine::AppendResult::kShortPart:
      Report("\n\nPart %d (%s) became shorter while it was copied.\n", n, part.c_str());
      break;
    case combine::AppendResult::kGrewPart:
      Report("\n\nPart %d (%s) became longer while it was copied.\n", n, part.c_str());
      break;
    case combine::AppendResult::kReadError:
      UnreadableReport(n, FPart, r.err);
      break;
    case combine::AppendResult::kWriteError:
      Report("\n\nCould not write part %d to %s: %s\n", n, Printable(ctl.FName).c_str(),
             plat::ErrorText(r.err).c_str());
      return Copied::kWriteFailed;
    case combine::AppendResult::kTargetChanged:
      Report("\n\n%s was cut short by another program while part %d went in.\n", Printable(ctl.FName).c_str(), n);
      return Copied::kWriteFailed;
    case combine::AppendResult::kNoMemory:
      Report("\n\nNot enough memory to copy part %d (%s).\n", n, part.c_str());
      return Copied::kWriteFailed;
  }
  return Copied::kBadPart;
}

// Deletes the control file and the parts, each named with the reason when
// it cannot be deleted; false when any could not.
bool DeleteParts(const std::string& control, const ControlFile& ctl) {
  bool all = true;
  auto remove = [&](const std::string& name) {
    int err = plat::Delete(name);
    if (err == 0 || err == ENOENT) return;  // an empty part may never have been there
    Report("\nCould not delete %s: %s", Printable(name).c_str(), plat::ErrorText(err).c_str());
    all = false;
  };
  remove(control);
  for (int n = 1; n <= ctl.Parts; ++n) remove(combine::PartName(ctl.FName, n));
  return all;
}

// After a part failed its check value: the target is cut back to the parts
// that passed, so that no bad byte stays under the finished file's name.
// Gives the run's status: kPartBadCrc, or kIoError when the target cannot
// be cut or another program cut it shorter (it is then left as it is).
int CutBackAfterBadPart(plat::File& Out, const ControlFile& ctl, std::int64_t passed_end) {
  int err = 0;
  switch (combine::CutBackTo(Out, passed_end, err)) {
    case combine::CutBack::kDone: return kPartBadCrc;
    case combine::CutBack::kShorter:
      Report("\n%s was cut short by another program meanwhile; it is left as it is.\n", Printable(ctl.FName).c_str());
      return kIoError;
    case combine::CutBack::kFailed: break;
  }
  Report("\nCould not cut %s back to the parts that passed: %s\n", Printable(ctl.FName).c_str(),
         plat::ErrorText(err).c_str());
  return kIoError;
}

// The last checks before anything is deleted: the target on the disk, still
// the file this run built, and the report so far delivered.  Prints what
// stands in the way and gives kIoError then, or kBuilt.
int ReadyToDelete(const std::string& target, const plat::FileInfo& built, std::int64_t length) {
  std::string why = combine::WhyNotTheBuiltTarget(target, built, length);
  if (!why.empty()) {
    Report("\n%s.\nNothing was deleted.\n", why.c_str());
    return kIoError;
  }
  // On the disk itself before the only other copy of its bytes goes.
  if (int err = plat::SyncToDisk(target)) {
    Report("\nCould not put %s on the disk: %s\nNothing was deleted.\n", Printable(target).c_str(),
           plat::ErrorText(err).c_str());
    return kIoError;
  }
  // Status 6 says that nothing was deleted: a report that cannot reach its
  // reader stops the run here, before the first deletion.
  if (int err = combine::ReportDelivered(stdout)) {
    plat::PutText(stderr, combine::ReportFailedLine(err, "nothing was deleted"));
    std::clearerr(stdout);  // said; the end of the run does not say it again
    return kIoError;
  }
  return kBuilt;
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

  if (control.empty()) {
    std::vector<std::string> found = plat::FindAll(".", "*.CTL");
    if (found.empty()) {
      Report("No control file found in this directory.\n\n");
      return kNoControlFile;
    }
    control = found.front();
    if (found.size() > 1) plat::Print("Using %s (%zu control files here)\n", Printable(control).c_str(), found.size());
  }

  std::string bytes, why;
  int err = 0;
  ControlFile ctl;
  // Held until the run ends: one run at a time builds, checks and deletes
  // this download.
  plat::File hold;
  if ((err = plat::HoldForRun(control, hold)) == EBUSY) {
    Report("Another run of Mendrix is working on %s.\nNothing was changed.\n", Printable(control).c_str());
    return kBusy;
  }
  if (err != 0 || !ReadControlBytes(hold, bytes, err)) {
    Report("Could not read the control file %s: %s\n", Printable(control).c_str(), plat::ErrorText(err).c_str());
    return kBadControlFile;
  }
  if (!combine::ReadControlFile(bytes, ctl, why)) {
    Report("The control file %s is not usable, %s.\nNothing was changed.\n", Printable(control).c_str(),
           Printable(why).c_str());
    return kBadControlFile;
  }
  if (plat::SameDosName(ctl.FName, control)) {
    Report("The control file %s names itself as the file to build.\nNothing was changed.\n",
           Printable(control).c_str());
    return kBadControlFile;
  }
  if (int refused = CheckTarget(control, ctl)) return refused;

  plat::Print("Building %s (%d parts):\n", Printable(ctl.FName).c_str(), static_cast<int>(ctl.Parts));

  plat::CatchStopSignals();
  plat::File Out;
  if ((err = plat::CreateFresh(ctl.FName, plat::ShareMode::DenyNone, Out)) != 0) {
    Report("Could not create %s: %s\n", Printable(ctl.FName).c_str(), plat::ErrorText(err).c_str());
    return kIoError;
  }

  ProgressLine progress(plat::IsTerminal(stdout));
  combine::PartAppender appender(Out);
  appender.OnProgress([&progress](std::int64_t copied, std::int64_t length) {
    progress.Show(copied, length);
    return plat::StopSignal() == 0;
  });
  int passed = 0;
  std::int64_t passed_end = 0;
  for (int n = 1; n <= ctl.Parts; ++n) {
    if (int sig = plat::StopSignal()) Interrupted(sig, Out, ctl, passed, passed_end);
    plat::Print("Loading part %d...", n);
    std::fflush(stdout);
    const PartEntry& e = ctl.entries[static_cast<std::size_t>(n - 1)];
    std::string FPart = combine::PartName(ctl.FName, n);

    int status = kBuilt;
    PartState s = combine::LookAtPart(FPart, e);
    if (s.kind != PartState::kGood) {
      status = ReportBadPart(n, FPart, ctl, e, s);
    } else {
      std::uint32_t newcrc = 0;
      Copied copied = CopyPart(n, FPart, ctl, e, appender, progress, newcrc);
      if (copied == Copied::kStopped) Interrupted(plat::StopSignal(), Out, ctl, passed, passed_end);
      if (copied == Copied::kWriteFailed) return kIoError;
      if (copied == Copied::kBadPart) {
        status = kIoError;
      } else if (newcrc != e.crc) {
        BadCrcReport(n, e, FPart);
        status = CutBackAfterBadPart(Out, ctl, passed_end);
      }
    }
    if (status != kBuilt) {
      plat::ReleaseStopSignals();
      std::fflush(stdout);
      ListOtherBadParts(ctl, n);
      return status;
    }
    plat::Print(" done.\n");
    ++passed;
    passed_end += e.length;
  }
  if (int sig = plat::StopSignal()) Interrupted(sig, Out, ctl, passed, passed_end);
  plat::ReleaseStopSignals();

  plat::FileInfo built = plat::InspectOpen(Out);
  if ((err = Out.Close()) != 0) {
    Report("\nCould not finish writing %s: %s\n", Printable(ctl.FName).c_str(), plat::ErrorText(err).c_str());
    return kIoError;
  }
  plat::Print("\n%s built successfully!\n", Printable(ctl.FName).c_str());

  bool yes = answer == CommandLine::kAsk ? AskToDelete() : answer == CommandLine::kYes;
  int status = kBuilt;
  if (yes) {
    if (int refused = ReadyToDelete(ctl.FName, built, passed_end)) return refused;
    deleted = true;
    if (DeleteParts(control, ctl))
      plat::Print("\nYou can also safely delete MENDRIX.EXE now.");
    else
      status = kNotDeleted;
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
