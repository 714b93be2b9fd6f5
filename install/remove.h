// Taking an installation back (vanstow --remove): the DOWNLOAD entry of the
// download path list, the command records that run this folder's
// TAVRIN.PPE, and the USERDATA and DOWNLOAD folders when they are empty.
// Everything is found and checked before the operator is asked, and before
// anything is changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "install/run.h"
#include "install/state.h"
#include "platform/dospath.h"

namespace install {

// What a removal found, and what it has done.
struct RemovalState {
  enum class Folder { Absent, Empty, NotEmpty };
  bool entry_listed = false;          // the DOWNLOAD entry is in the list
  std::vector<std::string> commands;  // the names of the records that run TAVRIN.PPE
  Folder userdata = Folder::Absent;
  Folder download = Folder::Absent;

  bool entry_removed = false;
  bool commands_removed = false;
  bool userdata_removed = false;
  bool download_removed = false;
  std::vector<std::string> kept;  // the folders left because they held something
};

// The download path list read and, when it names st.download (made the
// entry), checked for its rewrite; rs.entry_listed set.  Nothing changed.
std::optional<Failure> CheckDownloadRemoval(const plat::DriveMap& drives, InstallState& st, RemovalState& rs);
// The command list read and, when records run this folder's TAVRIN.PPE,
// checked for its rewrite (whole records, room for the new list and the
// backup, no other process holding it); rs.commands set.  Nothing changed.
std::optional<Failure> CheckCommandRemoval(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs);
// The USERDATA and DOWNLOAD folders looked at: absent, empty or not.
void CheckFolders(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs);

// The lines that tell what was found, shown before the question.
std::vector<std::string> Findings(const InstallState& st, const RemovalState& rs);
// Is there anything to take back?
bool AnythingToRemove(const RemovalState& rs);

// The work, in this order: the entry out of the download list, the records
// out of the command list, each list rewritten as ReplaceBoardList does and
// only when it still holds them; then the empty folders.
std::optional<Failure> RemoveDownloadEntry(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs);
std::optional<Failure> RemoveCommands(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs);
std::optional<Failure> RemoveFolders(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs);
// The three in that order; the first failure stops them.
std::optional<Failure> RemoveAll(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs);

// The final text's message after a removal, and what a removal that
// stopped had changed.
std::string RemovalSummary(const InstallState& st, const RemovalState& rs);
std::string RemovalChangesBeforeStop(const InstallState& st, const RemovalState& rs);

// The whole removal through a face: PCBOARD.DAT found as an installation
// finds it, the four steps of checks, the findings and the question, the
// work, the summary.  Status 0 when it is done or there was nothing to
// do, 1 after an error or when the operator says no.
Outcome RunRemoval(Face& face, const InstallEnv& env);

}  // namespace install
