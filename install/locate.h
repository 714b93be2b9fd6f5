// Where the installer finds things: PCBOARD.DAT, its own folder and the
// product files beside it, and PKZIP.EXE.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/state.h"
#include "platform/dospath.h"

namespace install {

// What a run takes from its surroundings.
struct InstallEnv {
  std::string program_path;           // the installer's own full host path
  std::string cwd;                    // the current folder, absolute
  std::optional<std::string> pcbdat;  // the PCBDAT variable, when set
  std::string path;                   // the PATH variable
  plat::DriveMap drives;              // the DOSDRIVES map
  // The paths as the operator used them, which may run through links: the
  // program as invoked (argv[0]) and the shell's PWD.
  std::string invoked;
  std::optional<std::string> pwd;
  // The board's node folder, as its start-up sets it: PCBDRIVE ("C:") and
  // PCBDIR ("\PCB\NODE1", or with its drive).
  std::optional<std::string> pcbdrive;
  std::optional<std::string> pcbdir;
  // A malformed entry of DOSDRIVES (plat::DriveMapError), refused at start.
  std::optional<std::string> dosdrives_error;
};

// Fills the surroundings of this process: its path as invoked and as the
// system knows it, the current folder and the variables.
InstallEnv EnvironmentOfProcess(const char* argv0);

// The current folder in the board's form, from PWD when PWD names the same
// folder as cwd (so that a link inside a mapped drive keeps the DOS form),
// else from cwd.
std::string BoardCurrentFolder(const InstallEnv& env);

// The folders from which the board's relative paths are resolved, in order
// (see InstallState::relative_from), once PCBOARD.DAT is known.
std::vector<std::string> RelativeFolders(const InstallEnv& env, const std::string& pcboard_dat);

// The host path of the first folder, the current one and then those of the
// PATH list in order, that holds an entry (a file or a folder) called name
// regardless of case.
std::optional<std::string> FindOnPath(std::string_view name, const std::string& cwd, const std::string& path_list);

// The candidate path of PCBOARD.DAT, in the board's form: PCBDAT as it
// stands; else the search along the current folder and PATH; else the
// first mapped drive from C to Z with a \PCB\PCBOARD.DAT.
std::optional<std::string> LocatePcboardDat(const InstallEnv& env);

// The installer's own path in the board's form.  The paths the operator
// used come first: the program as invoked (from PWD when relative, or
// found along PATH), when it is the same file as the running program and
// lies on a mapped drive; else the running program's resolved path.
std::string BoardProgramPath(const InstallEnv& env);

// The folder part of the installer's path in the board's form: cut before
// the last separator found from its last character back to its second; ""
// when there is none.
std::string InstallDirectory(std::string_view board_program_path);

// A folder looked in for the product files (board form, as the install
// folder would be), and the product files missing there, in table order.
struct ProductSearch {
  std::string folder;
  std::vector<std::string> missing;
};

// Where the product files are, and so the install folder: the installer's
// own folder when it holds them all; else the current folder when that
// does (the installed /usr/sbin/vanstow run in the Tavrin folder).  looked
// holds each folder looked in, in order (one when both are the same); when
// found, the last is the install folder, and program_path the path in it
// that stands for the installer.
struct InstallFolder {
  bool found = false;
  std::string program_path;
  std::vector<ProductSearch> looked;
};
InstallFolder ChooseInstallFolder(const InstallEnv& env);

// The refusal when no folder holds the product files: the message of the
// installer's own folder's last missing file, then each folder looked in
// with what was missing there.
std::string ProductFilesRefusal(const InstallFolder& where);

// Sets the install folder, the prefix and the USERDATA and DOWNLOAD paths:
// the folder that ChooseInstallFolder gives, else the installer's own.
void SetInstallPaths(const InstallEnv& env, InstallState& st);

// The product files, in the order they are tested (numbered from 1).
inline constexpr int PRODUCT_FILES = 5;
// The message for product file number (1..5) when it is the one reported.
const char* ProductFileMessage(int number);

// The numbers of the product files missing under the prefix, in table order.
std::vector<int> MissingProductFiles(const plat::DriveMap& drives, const std::string& prefix);

// The number of the last missing product file in table order, or 0 when all
// five lie under the prefix.  Names match regardless of case; our own
// programs also count under their host names (vanstow, mendrix, peekrow).
int MissingProductFile(const plat::DriveMap& drives, const std::string& prefix);

}  // namespace install
