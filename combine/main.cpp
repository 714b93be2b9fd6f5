// mendrix: rebuilds a download from its part files.
//
// Run in the folder that holds the parts and their control file (*.CTL): it
// checks each part's presence, size and check value, appends the parts in
// order to the target file, names the part to fetch again when one is bad,
// and on success offers to delete the parts and the control file.

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <new>
#include <string>

#include "combine/append.h"
#include "combine/control.h"
#include "combine/crc32.h"
#include "platform/copy.h"
#include "platform/files.h"
#include "platform/stdstreams.h"

namespace {

using combine::ControlFile;
using combine::PartEntry;

// Exit statuses.
enum Status {
  kBuilt = 0,          // the target was built (whatever the answer to the prompt)
  kNoControlFile = 1,  // no *.CTL in the folder
  kBadControlFile = 2, // the control file could not be read or was refused
  kPartMissing = 3,
  kPartWrongSize = 4,
  kPartBadCrc = 5,
  kIoError = 6,        // the target could not be created, written, closed or flushed, a part
                       // read, or memory could not be had
};

// Everything a control file can hold for 999 parts fits well in this.
constexpr std::size_t kControlReadLimit = 128 * 1024;

// The length of the file, or 0 when it cannot be opened: a missing part and
// an empty one look alike here.
std::int64_t FileLength(const std::string& name) { return plat::FileLength(name).value_or(0); }

// The closing lines of every report: which part, and where it lies.
void PartLines(int n, const PartEntry& e) {
  std::printf("   part: %d\n", n);
  std::printf(" offset: %ld\n", static_cast<long>(e.offset));
  std::printf(" length: %ld\n", static_cast<long>(e.length));
}

void MissingReport(int n, const std::string& FPart, const ControlFile& ctl, const PartEntry& e) {
  std::printf("\n\nPart %d (%s) is missing!\n", n, FPart.c_str());
  std::printf("Please locate and place in this directory\n");
  std::printf("or redownload part:\n");
  std::printf("   file: %s\n", ctl.FName.c_str());
  PartLines(n, e);
}

void WrongSizeReport(int n, const std::string& FPart, const PartEntry& e, std::int64_t actual) {
  std::printf("\n\nPart %d (%s) is improper size!\n", n, FPart.c_str());
  std::printf("expected size: %ld\n", static_cast<long>(e.length));
  std::printf("  actual size: %" PRId64 "\n\n", actual);
  std::printf("Please redownload part:\n");
  PartLines(n, e);
}

void BadCrcReport(int n, const PartEntry& e) {
  std::printf("\n\nPart %d failed CRC check!\n", n);
  std::printf("\nPlease redownload part:\n");
  PartLines(n, e);
}

// Reads the control file whole (up to the most it can meaningfully hold).
bool ReadControlBytes(const std::string& name, std::string& bytes, int& err) {
  plat::File In;
  if ((err = plat::OpenExisting(name, In)) != 0) return false;
  bytes.resize(kControlReadLimit);
  std::int64_t got = In.Read(bytes.data(), bytes.size());
  if (got < 0) {
    err = errno;
    return false;
  }
  bytes.resize(static_cast<std::size_t>(got));
  return true;
}

// Appends part n to the target through the appender and gives its check
// value.  On a failure prints a message naming the part and the target and
// gives false; the target then holds the earlier parts only.
bool CopyPart(int n, const std::string& FPart, const ControlFile& ctl, const PartEntry& e,
              combine::PartAppender& appender, std::uint32_t& newcrc) {
  newcrc = 0;
  if (e.length == 0) return true;  // an empty part may even be absent: nothing to read
  plat::File In2;
  if (int err = plat::OpenExisting(FPart, In2)) {
    std::printf("\n\nPart %d (%s) could not be opened: %s\n", n, FPart.c_str(), plat::ErrorText(err).c_str());
    return false;
  }
  combine::AppendResult r = appender.Append(In2, e.length);
  const char* part = FPart.c_str();
  const char* target = ctl.FName.c_str();
  switch (r.kind) {
    case combine::AppendResult::kOk:
      newcrc = r.crc;
      return true;
    case combine::AppendResult::kShortPart:
      std::printf("\n\nPart %d (%s) became shorter while it was copied.\n", n, part);
      break;
    case combine::AppendResult::kGrewPart:
      std::printf("\n\nPart %d (%s) became longer while it was copied.\n", n, part);
      break;
    case combine::AppendResult::kReadError:
      std::printf("\n\nPart %d (%s) could not be read: %s\n", n, part, plat::ErrorText(r.err).c_str());
      break;
    case combine::AppendResult::kWriteError:
      std::printf("\n\nCould not write part %d to %s: %s\n", n, target, plat::ErrorText(r.err).c_str());
      break;
    case combine::AppendResult::kTargetChanged:
      std::printf("\n\n%s was cut short by another program while part %d went in.\n", target, n);
      break;
    case combine::AppendResult::kNoMemory:
      std::printf("\n\nNot enough memory to copy part %d (%s).\n", n, part);
      break;
  }
  return false;
}

// Deletes the control file and the parts; a file that cannot be deleted is
// passed over.
void DeleteParts(const std::string& control, const ControlFile& ctl) {
  plat::Delete(control);
  for (int n = 1; n <= ctl.Parts; ++n) plat::Delete(combine::PartName(ctl.FName, n));
}

int Run() {
  std::printf("\nMendrix\n\n");

  auto control = plat::FindFirst(".", "*.CTL");
  if (!control) {
    std::printf("No control file found in this directory.\n\n");
    return kNoControlFile;
  }

  std::string bytes, why;
  int err = 0;
  ControlFile ctl;
  if (!ReadControlBytes(*control, bytes, err)) {
    std::printf("Could not read the control file %s: %s\n", control->c_str(), plat::ErrorText(err).c_str());
    return kBadControlFile;
  }
  if (!combine::ReadControlFile(bytes, ctl, why)) {
    std::printf("The control file %s is not usable, %s.\nNothing was changed.\n", control->c_str(), why.c_str());
    return kBadControlFile;
  }
  if (combine::SameDosName(ctl.FName, *control)) {
    std::printf("The control file %s names itself as the file to build.\nNothing was changed.\n",
                control->c_str());
    return kBadControlFile;
  }

  std::printf("Building %s (%d parts):\n", ctl.FName.c_str(), static_cast<int>(ctl.Parts));

  plat::File Out;
  if ((err = plat::CreateEmpty(ctl.FName, Out)) != 0) {
    std::printf("Could not create %s: %s\n", ctl.FName.c_str(), plat::ErrorText(err).c_str());
    return kIoError;
  }

  combine::PartAppender appender(Out);
  for (int n = 1; n <= ctl.Parts; ++n) {
    std::printf("Loading part %d...", n);
    const PartEntry& e = ctl.entries[static_cast<std::size_t>(n - 1)];
    std::string FPart = combine::PartName(ctl.FName, n);

    if (FileLength(FPart) != e.length) {
      std::int64_t actual = FileLength(FPart);
      if (actual == 0) {
        MissingReport(n, FPart, ctl, e);
        return kPartMissing;
      }
      WrongSizeReport(n, FPart, e, actual);
      return kPartWrongSize;
    }

    std::uint32_t newcrc = 0;
    if (!CopyPart(n, FPart, ctl, e, appender, newcrc)) return kIoError;
    if (newcrc != e.crc) {
      BadCrcReport(n, e);
      return kPartBadCrc;
    }
    std::printf(" done.\n");
  }

  if ((err = Out.Close()) != 0) {
    std::printf("\nCould not finish writing %s: %s\n", ctl.FName.c_str(), plat::ErrorText(err).c_str());
    return kIoError;
  }
  std::printf("\n%s built successfully!\n", ctl.FName.c_str());

  std::printf("\nShould Mendrix delete the parts now? ");
  std::fflush(stdout);
  std::string answer;
  plat::ReadInputLine(answer);
  char response = answer.empty() ? '\0' : answer[0];
  if (response == 'Y' || response == 'y') {
    // On the disk itself before the only other copy of its bytes goes.
    if ((err = plat::SyncToDisk(ctl.FName)) != 0) {
      std::printf("\nCould not put %s on the disk: %s\nNothing was deleted.\n", ctl.FName.c_str(),
                  plat::ErrorText(err).c_str());
      return kIoError;
    }
    DeleteParts(*control, ctl);
    std::printf("\nYou can also safely delete MENDRIX.EXE now.");
  } else {
    std::printf("\nYou can safely delete the parts, control file, and MENDRIX.EXE now.");
  }
  std::printf("\nExiting Mendrix\n");
  return kBuilt;
}

}  // namespace

int main() {
  plat::SetConsoleBuffering();
  int status = kIoError;
  try {
    status = Run();
  } catch (const std::bad_alloc&) {
    std::printf("\n\nNot enough memory to go on; nothing was deleted.\n");
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return status == kBuilt ? kIoError : status;
  return status;
}
