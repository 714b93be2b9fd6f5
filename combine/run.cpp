#include "combine/run.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "combine/append.h"
#include "combine/guard.h"
#include "combine/partcheck.h"
#include "platform/consoletext.h"
#include "platform/copy.h"
#include "platform/dirs.h"
#include "platform/dosname.h"
#include "platform/runlock.h"
#include "platform/share.h"
#include "platform/signals.h"
#include "platform/stdstreams.h"

namespace combine {
namespace {

// Everything a control file can hold for 999 parts fits well in this.
constexpr std::size_t kControlReadLimit = 128 * 1024;

PLAT_PRINTF_LIKE(1, 2) std::string Format(const char* format, ...) {
  std::va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// A step that stops the run with one failure.
Step Stop(int status, Said said) {
  Step step;
  step.status = status;
  step.said.push_back(std::move(said));
  return step;
}

// A refusal before anything was made: "Nothing was changed." closes it.
Step Refuse(int status, std::string text) {
  Step step = Stop(status, Saying(std::move(text)));
  step.nothing_changed = true;
  return step;
}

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
std::string PartLines(int n, const PartEntry& e) {
  return Format("   part: %d\n", n) + Format(" offset: %ld\n", static_cast<long>(e.offset)) +
         Format(" length: %ld\n", static_cast<long>(e.length));
}

Said Missing(int n, const std::string& FPart, const ControlFile& ctl, const PartEntry& e) {
  return {Format("\n\nPart %d (%s) is missing!\n", n, Printable(FPart).c_str()) +
              "Please locate and place in this directory\n" + "or redownload part:\n" +
              Format("   file: %s\n", Printable(ctl.FName).c_str()) + PartLines(n, e),
          "part " + std::to_string(n) + " (" + Printable(FPart) + ") is missing"};
}

Said WrongSize(int n, const std::string& FPart, const PartEntry& e, std::int64_t actual) {
  return {Format("\n\nPart %d (%s) is improper size!\n", n, Printable(FPart).c_str()) +
              Format("expected size: %ld\n", static_cast<long>(e.length)) +
              Format("  actual size: %" PRId64 "\n\n", actual) + "Please redownload part:\n" + PartLines(n, e),
          "part " + std::to_string(n) + " (" + Printable(FPart) + ") is " + std::to_string(actual) +
              " bytes long, not " + std::to_string(e.length)};
}

Said BadCrc(int n, const PartEntry& e, const std::string& FPart) {
  return {Format("\n\nPart %d failed CRC check!\n", n) + "\nPlease redownload part:\n" + PartLines(n, e),
          "part " + std::to_string(n) + " (" + Printable(FPart) + ") failed its check value"};
}

Said Unreadable(int n, const std::string& FPart, int err) {
  return {Format("\n\nPart %d (%s) could not be read: %s\n", n, Printable(FPart).c_str(), plat::ErrorText(err).c_str()),
          "part " + std::to_string(n) + " (" + Printable(FPart) + ") could not be read: " + plat::ErrorText(err)};
}

Said NotUsable(int n, const std::string& FPart, plat::FileInfo::Kind kind) {
  return {Format("\n\nPart %d (%s) is not a usable part: it is %s, not an ordinary file.\n", n,
                 Printable(FPart).c_str(), plat::KindText(kind)),
          "part " + std::to_string(n) + " (" + Printable(FPart) + ") is " + plat::KindText(kind) +
              ", not an ordinary file"};
}

// The report for a part that LookAtPart found bad, with the run's status.
Step BadPart(int n, const std::string& FPart, const ControlFile& ctl, const PartEntry& e, const PartState& s) {
  switch (s.kind) {
    case PartState::kMissing: return Stop(kPartMissing, Missing(n, FPart, ctl, e));
    case PartState::kWrongSize: return Stop(kPartWrongSize, WrongSize(n, FPart, e, s.actual));
    case PartState::kNotUsable: return Stop(kIoError, NotUsable(n, FPart, s.file_kind));
    case PartState::kUnreadable: return Stop(kIoError, Unreadable(n, FPart, s.err));
    case PartState::kBadCrc: return Stop(kPartBadCrc, BadCrc(n, e, FPart));
    case PartState::kGood: break;
  }
  return {};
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

// The target being built: the file, the appender and its progress line,
// and how far the parts that passed reach.
struct Build {
  explicit Build(const ControlFile& control) : ctl(control) {}

  const ControlFile& ctl;
  plat::File Out;
  ProgressLine progress{plat::IsTerminal(stdout)};
  PartAppender appender{Out};
  int passed = 0;
  std::int64_t passed_end = 0;
};

// A stop signal came during the copy: the target is cut back to the parts
// that passed, the run ends by that signal, and no part is deleted.
Step Interrupted(int sig, Build& b) {
  int err = 0;
  std::string target = Printable(b.ctl.FName);
  Step step;
  if (CutBackTo(b.Out, b.passed_end, err) == CutBack::kShorter)
    step = Stop(kBuilt, Saying(Format("\n\nInterrupted: %s was cut short by another program and is left as it is; "
                                      "no part was deleted.\n",
                                      target.c_str())));
  else
    step = Stop(kBuilt, Saying(Format("\n\nInterrupted: %s cut back to the parts that passed (%d of %d); no part was "
                                      "deleted.\n",
                                      target.c_str(), b.passed, static_cast<int>(b.ctl.Parts))));
  step.signal = sig;
  return step;
}

// How a part's copy ended.
enum class Copied { kOk, kBadPart, kWriteFailed, kStopped };

// Appends part n to the target through the appender and gives its check
// value.  On a failure says what names the part and the target; the target
// then holds the earlier parts only.
Copied CopyPart(int n, const std::string& FPart, const PartEntry& e, Build& b, std::uint32_t& newcrc, Step& step) {
  newcrc = 0;
  if (e.length == 0) return Copied::kOk;  // an empty part may even be absent: nothing to read
  plat::File In2;
  if (int err = plat::OpenRegular(FPart, In2)) {
    step = Stop(kIoError, Unreadable(n, FPart, err));
    return Copied::kBadPart;
  }
  AppendResult r = b.appender.Append(In2, e.length);
  b.progress.Clear();
  std::string part = Printable(FPart);
  std::string target = Printable(b.ctl.FName);
  switch (r.kind) {
    case AppendResult::kOk:
      newcrc = r.crc;
      return Copied::kOk;
    case AppendResult::kStopped:
      return Copied::kStopped;
    case AppendResult::kShortPart:
      step = Stop(kIoError, Saying(Format("\n\nPart %d (%s) became shorter while it was copied.\n", n, part.c_str())));
      break;
    case AppendResult::kGrewPart:
      step = Stop(kIoError, Saying(Format("\n\nPart %d (%s) became longer while it was copied.\n", n, part.c_str())));
      break;
    case AppendResult::kReadError:
      step = Stop(kIoError, Unreadable(n, FPart, r.err));
      break;
    case AppendResult::kWriteError:
      step = Stop(kIoError, Saying(Format("\n\nCould not write part %d to %s: %s\n", n, target.c_str(),
                                          plat::ErrorText(r.err).c_str())));
      return Copied::kWriteFailed;
    case AppendResult::kTargetChanged:
      step = Stop(kIoError, Saying(Format("\n\n%s was cut short by another program while part %d went in.\n",
                                          target.c_str(), n)));
      return Copied::kWriteFailed;
    case AppendResult::kNoMemory:
      step = Stop(kIoError, Saying(Format("\n\nNot enough memory to copy part %d (%s).\n", n, part.c_str())));
      return Copied::kWriteFailed;
  }
  return Copied::kBadPart;
}

// After a part failed its check value: the target is cut back to the parts
// that passed, so that no bad byte stays under the finished file's name.
// The status stays kPartBadCrc, or becomes kIoError when the target cannot
// be cut or another program cut it shorter (it is then left as it is).
void CutBackAfterBadPart(Build& b, Step& step) {
  int err = 0;
  std::string target = Printable(b.ctl.FName);
  switch (CutBackTo(b.Out, b.passed_end, err)) {
    case CutBack::kDone: return;
    case CutBack::kShorter:
      step.said.push_back(
          Saying(Format("\n%s was cut short by another program meanwhile; it is left as it is.\n", target.c_str())));
      step.status = kIoError;
      return;
    case CutBack::kFailed: break;
  }
  step.said.push_back(Saying(Format("\nCould not cut %s back to the parts that passed: %s\n", target.c_str(),
                                    plat::ErrorText(err).c_str())));
  step.status = kIoError;
}

// The step of a part that was found bad: the build stops at part n.
Step AtBadPart(int n, Step step) {
  step.bad_part = n;
  return step;
}

// Part n checked, appended and its check value compared.
Step AddPart(int n, Build& b) {
  if (int sig = plat::StopSignal()) return Interrupted(sig, b);
  plat::Print("Loading part %d...", n);
  std::fflush(stdout);
  const PartEntry& e = b.ctl.entries[static_cast<std::size_t>(n - 1)];
  std::string FPart = PartName(b.ctl.FName, n);

  PartState s = LookAtPart(FPart, e);
  if (s.kind != PartState::kGood) return AtBadPart(n, BadPart(n, FPart, b.ctl, e, s));
  std::uint32_t newcrc = 0;
  Step step;
  Copied copied = CopyPart(n, FPart, e, b, newcrc, step);
  if (copied == Copied::kStopped) return Interrupted(plat::StopSignal(), b);
  if (copied == Copied::kWriteFailed) return step;
  if (copied == Copied::kBadPart) return AtBadPart(n, step);
  if (newcrc != e.crc) {
    step = Stop(kPartBadCrc, BadCrc(n, e, FPart));
    CutBackAfterBadPart(b, step);
    return AtBadPart(n, step);
  }
  plat::Print(" done.\n");
  ++b.passed;
  b.passed_end += e.length;
  return {};
}

}  // namespace

Said Saying(std::string text) {
  std::size_t start = text.find_first_not_of('\n');
  std::string line = start == std::string::npos ? "" : text.substr(start, text.find('\n', start) - start);
  return {std::move(text), std::move(line)};
}

Step FindControlFile(std::string& control) {
  if (!control.empty()) return {};
  std::vector<std::string> found = plat::FindAll(".", "*.CTL");
  if (found.empty()) return Stop(kNoControlFile, Saying("No control file found in this directory.\n\n"));
  control = found.front();
  if (found.size() > 1) plat::Print("Using %s (%zu control files here)\n", Printable(control).c_str(), found.size());
  return {};
}

Step ReadControl(const std::string& control, plat::File& hold, ControlFile& ctl) {
  std::string bytes, why;
  int err = 0;
  if ((err = plat::HoldForRun(control, hold)) == EBUSY)
    return Refuse(kBusy, Format("Another run of Mendrix is working on %s.\n", Printable(control).c_str()));
  if (err != 0 || !ReadControlBytes(hold, bytes, err))
    return Stop(kBadControlFile, Saying(Format("Could not read the control file %s: %s\n", Printable(control).c_str(),
                                               plat::ErrorText(err).c_str())));
  if (!ReadControlFile(bytes, ctl, why))
    return Refuse(kBadControlFile, Format("The control file %s is not usable, %s.\n", Printable(control).c_str(),
                                          Printable(why).c_str()));
  if (plat::SameDosName(ctl.FName, control))
    return Refuse(kBadControlFile,
                  Format("The control file %s names itself as the file to build.\n", Printable(control).c_str()));
  return {};
}

Step CheckTarget(const std::string& control, const ControlFile& ctl) {
  std::string target = Printable(ctl.FName);
  plat::FileInfo there = plat::Inspect(ctl.FName, false);
  if (there.kind == plat::FileInfo::kLink)
    return Refuse(kBadControlFile, Format("%s is a symbolic link; Mendrix does not write through it.\n", target.c_str()));
  if (there.kind != plat::FileInfo::kMissing && there.kind != plat::FileInfo::kRegular &&
      there.kind != plat::FileInfo::kFolder)
    return Refuse(kBadControlFile,
                  Format("%s is %s, not an ordinary file.\n", target.c_str(), plat::KindText(there.kind)));
  if (there.kind == plat::FileInfo::kRegular) {
    // Another name for the control file or a part (a hard link, another
    // letter case) would be emptied by the creation of the target.
    if (plat::SameFile(there, plat::Inspect(control, true)))
      return Refuse(kBadControlFile, Format("%s is the same file as the control file %s.\n", target.c_str(),
                                            Printable(control).c_str()));
    for (int n = 1; n <= ctl.Parts; ++n) {
      std::string FPart = PartName(ctl.FName, n);
      if (plat::SameFile(there, plat::Inspect(FPart, true)))
        return Refuse(kBadControlFile, Format("%s is the same file as part %d (%s).\n", target.c_str(), n,
                                              Printable(FPart).c_str()));
    }
  }

  std::int64_t total = 0;
  for (const PartEntry& e : ctl.entries) total += e.length > 0 ? e.length : 0;
  // Replacing the target frees what it holds, unless another name keeps it.
  std::int64_t given_back = there.kind == plat::FileInfo::kRegular && there.links == 1 ? there.allocated : 0;
  std::int64_t needed = total > given_back ? total - given_back : 0;
  auto free = plat::FreeSpace(".");
  if (free && needed > *free)
    return Refuse(kIoError, Format("Not enough space for %s: %" PRId64 " bytes are needed, %" PRId64 " are free.\n",
                                   target.c_str(), needed, *free));
  return {};
}

Step BuildTarget(const ControlFile& ctl, BuiltTarget& built) {
  plat::Print("Building %s (%d parts):\n", Printable(ctl.FName).c_str(), static_cast<int>(ctl.Parts));

  plat::CatchStopSignals();
  Build b(ctl);
  if (int err = plat::CreateFresh(ctl.FName, plat::ShareMode::DenyNone, b.Out))
    return Stop(kIoError, Saying(Format("Could not create %s: %s\n", Printable(ctl.FName).c_str(),
                                        plat::ErrorText(err).c_str())));
  b.appender.OnProgress([&b](std::int64_t copied, std::int64_t length) {
    b.progress.Show(copied, length);
    return plat::StopSignal() == 0;
  });
  for (int n = 1; n <= ctl.Parts; ++n) {
    Step step = AddPart(n, b);
    // A bad part lets the signals go before the other bad parts are listed;
    // a failed write to the target ends the run as it is.
    if (step.bad_part != 0) plat::ReleaseStopSignals();
    if (step) return step;
  }
  if (int sig = plat::StopSignal()) return Interrupted(sig, b);
  plat::ReleaseStopSignals();

  built.info = plat::InspectOpen(b.Out);
  built.length = b.passed_end;
  if (int err = b.Out.Close())
    return Stop(kIoError, Saying(Format("\nCould not finish writing %s: %s\n", Printable(ctl.FName).c_str(),
                                        plat::ErrorText(err).c_str())));
  plat::Print("\n%s built successfully!\n", Printable(ctl.FName).c_str());
  return {};
}

void ListOtherBadParts(const ControlFile& ctl, int k) {
  bool any = false;
  for (int n = k + 1; n <= ctl.Parts; ++n) {
    const PartEntry& e = ctl.entries[static_cast<std::size_t>(n - 1)];
    std::string FPart = PartName(ctl.FName, n);
    PartState s = CheckPart(FPart, e);
    if (s.kind == PartState::kGood) continue;
    if (!any) plat::Print("\nOther parts to fetch again:\n");
    any = true;
    plat::Print("   part %d (%s): %s\n", n, Printable(FPart).c_str(), Describe(s, e).c_str());
  }
}

Step ReadyToDelete(const std::string& target, const BuiltTarget& built) {
  std::string why = WhyNotTheBuiltTarget(target, built.info, built.length);
  if (!why.empty()) return Stop(kIoError, Saying(Format("\n%s.\nNothing was deleted.\n", why.c_str())));
  // On the disk itself before the only other copy of its bytes goes.
  if (int err = plat::SyncToDisk(target))
    return Stop(kIoError, Saying(Format("\nCould not put %s on the disk: %s\nNothing was deleted.\n",
                                        Printable(target).c_str(), plat::ErrorText(err).c_str())));
  // Status 6 says that nothing was deleted: a report that cannot reach its
  // reader stops the run here, before the first deletion.  That is said on
  // standard error alone, the report itself being what failed.
  if (int err = ReportDelivered(stdout)) {
    plat::PutText(stderr, ReportFailedLine(err, "nothing was deleted"));
    std::clearerr(stdout);  // said; the end of the run does not say it again
    Step step;
    step.status = kIoError;
    return step;
  }
  return {};
}

Step DeleteParts(const std::string& control, const ControlFile& ctl) {
  Step step;
  auto remove = [&](const std::string& name) {
    int err = plat::Delete(name);
    if (err == 0 || err == ENOENT) return;  // an empty part may never have been there
    step.said.push_back(Saying(Format("\nCould not delete %s: %s", Printable(name).c_str(), plat::ErrorText(err).c_str())));
    step.status = kNotDeleted;
  };
  remove(control);
  for (int n = 1; n <= ctl.Parts; ++n) remove(PartName(ctl.FName, n));
  return step;
}

}  // namespace combine
