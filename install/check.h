// What the installer makes sure of before it changes any of the board's
// files, so that a run that cannot finish changes nothing.
#pragma once

#include <optional>
#include <string>

#include "install/state.h"
#include "platform/dospath.h"

namespace install {

// Everything that would stop a later step and can be known once the
// board's configuration is read: the install folder can be named in the
// board's files (in DOS form when they are; its TAVRIN.PPE path fits a
// command record); the download path list can be read and, when the entry
// must be added, new files can be made where the list and its backup lie
// and the backup is not the list itself;
// the command list is named, can be read, and, when the command must be
// added, is whole records and can be opened for output.  Nothing is
// changed on the board; the first thing that fails is told.  What is found
// missing is noted in st (download_missing, command_missing), so that the
// change can tell an entry another run made in between.
std::optional<Failure> CheckBoardFiles(const plat::DriveMap& drives, InstallState& st);

// The lines of the summary for what the check found missing and the change
// then found there after all (another run added it in between): not added
// a second time.  "" when there is none.
std::string FoundLater(const InstallState& st);

// Can the list of the board found at host be replaced as ReplaceBoardList
// replaces it: its backup another file (BackupIsTheList, kind naming the
// list), new files possible where it really lives and beside the name the
// board uses?  A failure names list.
std::optional<Failure> ListReplaceable(const std::string& list, const std::string& host,
                                       const char* kind = "download path list");

// Can the list found at host be opened for output now, to itself (no other
// process holds it open)?  It is let go at once.
std::optional<Failure> OpenableForOutput(const std::string& list, const std::string& host);

// Does the board name its files in DOS form (a drive letter or a '\')?
bool BoardUsesDosPaths(const InstallState& st);

}  // namespace install
