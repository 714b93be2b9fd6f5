// The installer's working values, and how a failed piece of work is told.
#pragma once

#include <string>
#include <vector>

namespace install {

// Shown in the title bar and at the top of every final screen.
inline constexpr const char* kBanner = "Tavrin Install 1.10";

// The run's working values.  Every path is in the board's form (see
// platform/dospath.h): a DOS path on a mapped drive, or a host path.  Paths
// are held whole, however long; only the prompt's field and the command
// list's record have fixed widths, and those are checked where they apply.
struct InstallState {
  std::string pcboard_dat;    // full path of PCBOARD.DAT
  std::string install_dir;    // the folder the installer lies in
  std::string prefix;         // install_dir and one separator
  std::string userdata;       // prefix + "USERDATA"
  std::string download;       // prefix + "DOWNLOAD", later with its separator
  std::string conference;     // line 31 of PCBOARD.DAT + ".@@@"
  std::string download_list;  // DLPATH.LST, from the conference file
  std::string command_list;   // CMD.LST, line 232 of PCBOARD.DAT
  std::string command_name;   // the board command set up by this run
  // The folders (board form) from which a relative path of the board is
  // resolved, in the order they are tried: the current folder, as DOS
  // resolves it, then the board's node folder (PCBDRIVE and PCBDIR), where
  // the board itself runs, then the folder of PCBOARD.DAT.  Empty: every
  // path is taken as it stands.
  std::vector<std::string> relative_from;
  // What told the board's node folder when PCBDIR did not (a NODE*.BAT, the
  // emulator's configuration, the folders below PCBOARD.DAT), or what was
  // looked at in vain; "" when PCBDIR did.
  std::string node_note;
  // Is the install folder a Windows host path outside every mapped folder
  // while a drive map is in use?  Its drive letter is the host's, not the
  // board's, and a board that names DOS paths cannot use it.  (A host path
  // without a drive letter is seen as such by its form.)
  bool install_dir_foreign = false;
  bool download_added = false;
  bool command_added = false;
  // What the check before the first change found missing, and what was
  // found there after all once the list was held for the change: another
  // run (a second installer) added it in between.
  bool download_missing = false;
  bool command_missing = false;
  bool download_found_later = false;
  bool command_found_later = false;
  // The working folders that this run created (not found there).
  bool userdata_created = false;
  bool download_created = false;
};

// A piece of work that failed: the message (a format with at most one "%s")
// and the text that fills it.
struct Failure {
  const char* format;
  std::string arg;
};

// format with its first "%s" replaced by arg.
std::string FormatMessage(const char* format, const std::string& arg);

}  // namespace install
