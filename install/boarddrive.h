// The board the operator named is the board that gets changed.  A
// PCBOARD.DAT given at a host path names the board's files by DOS paths
// (C:\PCB\CMD.LST); when the drive of those paths is not mapped (Linux), or
// leads to another folder than the one PCBOARD.DAT lies in (the system's
// own C:\PCB on Windows, or a map that names another folder), the run would
// read and change another board, or none: it is refused before any change,
// with the DOSDRIVES entry that maps the board's drive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "install/state.h"
#include "platform/dospath.h"

namespace install {

// The folder that drive `drive` must map for a board whose PCBOARD.DAT lies
// in host folder dat_folder and names board_path (an absolute DOS path):
// the first components of board_path's folder are the last ones of
// dat_folder or of a folder above it (a node's PCBOARD.DAT lies one level
// below the board's root), compared regardless of case; the host folder
// that stands for the drive's root is what remains.  nullopt when no
// ancestor of dat_folder ends in the path's first folder.
struct DriveEntry {
  char drive;
  std::string folder;
};
std::optional<DriveEntry> DriveEntryFor(std::string_view dat_folder, std::string_view board_path,
                                        plat::HostSyntax syntax);

// The check, once PCBOARD.DAT has been read (st.conference and
// st.command_list known); dat_host is where it was found.
std::optional<Failure> CheckBoardDrive(const plat::DriveMap& drives, const InstallState& st,
                                       const std::string& dat_host);

}  // namespace install
