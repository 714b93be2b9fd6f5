// The steps of a mendrix run: find the control file and read it, check the
// target, build it part by part, and delete the parts.  Each step prints
// its progress ("Loading part 3... done.") and gives back how it ended: go
// on, or the run's exit status with what it has to say about why.  The one
// place that says it is the run in main.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "combine/control.h"
#include "combine/partcheck.h"
#include "platform/fileinfo.h"
#include "platform/files.h"

namespace combine {

// Exit statuses of a run (the refused command line is main's).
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
};

// One failure as it is told: text for the transcript on standard output,
// and line, the same failure as one line for standard error.
struct Said {
  std::string text;
  std::string line;
};

// How a step ended.  A step that goes on has status kBuilt and no signal.
struct Step {
  int status = kBuilt;
  std::vector<Said> said;        // told in this order
  bool nothing_changed = false;  // "Nothing was changed." closes the last text
  int bad_part = 0;              // the part that stopped the build: later bad parts are listed too
  int signal = 0;                // a stop signal came: the run ends by it once all is said

  explicit operator bool() const { return status != kBuilt || signal != 0; }
};

// Failure text whose first line is also the line for standard error.
Said Saying(std::string text);

// The control file: the one given, or the first *.CTL in the current
// folder when control is empty (then set to its name).
Step FindControlFile(std::string& control);

// Takes the run's hold on the control file (kept in hold until the run
// ends: one run at a time builds, checks and deletes this download), reads
// it into ctl and refuses one that names itself as the file to build.
Step ReadControl(const std::string& control, plat::File& hold, ControlFile& ctl);

// Is the target's name safe to create, and is there room for it?
Step CheckTarget(const std::string& control, const ControlFile& ctl);

// The target as this run built it: what it was on the disk when it was
// closed, and its length.
struct BuiltTarget {
  plat::FileInfo info;
  std::int64_t length = 0;
};

// Creates the target and appends the parts in order, each checked first and
// its check value compared after, with the stop signals caught meanwhile.
// A bad part stops the build with the target cut back to the parts before
// it; a stop signal does too, and the run is then to end by that signal.
Step BuildTarget(const ControlFile& ctl, BuiltTarget& built);

// After the build stopped at part k: every later part that is bad too, so
// the caller fetches them all in one go.  Nothing is copied.
void ListOtherBadParts(const ControlFile& ctl, int k);

// The last checks before anything is deleted: the target on the disk, still
// the file this run built, and the report so far delivered.
Step ReadyToDelete(const std::string& target, const BuiltTarget& built);

// Deletes the control file and the parts; each one that cannot be deleted
// is named with its reason, and the status is then kNotDeleted.
Step DeleteParts(const std::string& control, const ControlFile& ctl);

}  // namespace combine
