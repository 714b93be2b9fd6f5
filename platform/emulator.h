// Boards inside a DOS emulator: the drive map, the board's DOS path and its
// node folder, as the operator wrote them once: in the variables DOSDRIVES
// and DOSPATH, or in the [autoexec] section of a DOSBox or DOSBox-X
// configuration file named by DOSBOXCONF.  The variables win over the file.
//
// The readings are functions of the text handed in; only
// BoardSetupFromEnvironment looks at the variables and files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dospath.h"

namespace plat {

// A line of the configuration that could not be read, and what it would
// have set.
struct UnreadableLine {
  enum class Sets { Drive, Path };
  int number;        // from 1
  std::string text;  // as written
  std::string why;
  Sets sets;
};

// What the [autoexec] section of a DOSBox configuration sets up, line by
// line as DOSBox runs it:
//   mount L FOLDER [options]   drive L is FOLDER (quoted or not; a leading ~
//                              is the home folder; -t TYPE, -label NAME,
//                              -size S, -freesize MB, -usecd N and flags are
//                              passed over; -u unmounts)
//   imgmount L IMAGE ...       drive L is an image: it cannot be mapped
//   path X / path=X / set path=X   the DOS path, %PATH% standing for the
//                              path so far (DOSBox starts with Z:\)
//   set PCBDRIVE=X / set PCBDIR=X  the board's node folder
// Other lines, comments and other sections are passed over.
struct EmulatorConfig {
  DriveMap drives;  // folders as written (images in drives.image)
  std::optional<std::string> dos_path;
  int dos_path_line = 0;
  std::optional<std::string> pcbdrive;
  std::optional<std::string> pcbdir;
  int pcbdir_line = 0;
  std::vector<UnreadableLine> unreadable;
};

// Reads text, the configuration file `name` (named in what is said of its
// lines); home, when known, stands for a leading "~" of a folder.
EmulatorConfig ParseDosboxConfig(std::string_view text, std::string_view name,
                                 const std::optional<std::string>& home, HostSyntax syntax);

// The folders of a DOS path ("Z:\;C:\UTILS"): the entries between ';',
// blanks around them and quotes dropped, empty ones passed over.
std::vector<std::string> DosPathEntries(std::string_view text);

// The SET PCBDRIVE= and SET PCBDIR= values of a batch file (a node's start
// file, NODE1.BAT), the last of each; the line numbers for messages.
struct NodeSettings {
  std::optional<std::string> pcbdrive;
  std::optional<std::string> pcbdir;
  int pcbdir_line = 0;
};
NodeSettings ReadNodeSettings(std::string_view batch_text);

// What the programs take from the surroundings (the variables, the
// configuration file's text or why it could not be read).
struct SetupInput {
  std::optional<std::string> dosdrives;
  std::optional<std::string> dospath;
  std::optional<std::string> dosboxconf;    // the file's name
  std::optional<std::string> conf_text;     // its text, when read
  std::string conf_error;                   // why it could not be read
  std::optional<std::string> home;
  HostSyntax syntax = HostSyntax::Posix;
};

// The settings in use.
struct BoardSetup {
  DriveMap drives;
  std::vector<std::string> dos_path;  // DOS path entries, in order
  std::string dos_path_from;          // "DOSPATH", "line N of FILE", or ""
  // The node folder as the configuration's [autoexec] sets it.
  std::optional<std::string> pcbdrive;
  std::optional<std::string> pcbdir;
  std::string pcbdir_from;  // "line N of FILE"
  // Why the settings cannot be used (a malformed DOSDRIVES, a configuration
  // that cannot be read or a line of it that sets something in use): lines
  // joined by "\r\n", without a line end at the end.
  std::optional<std::string> error;
};

BoardSetup BoardSetupFrom(const SetupInput& in);

// The settings of the program's environment: its variables and the
// configuration file DOSBOXCONF names, the map's folders resolved
// (ResolveDriveFolders).
BoardSetup BoardSetupFromEnvironment(const Environment& variable);

// Host side: the folders directly inside dir (names only, in byte order).
std::vector<std::string> SubFolders(const std::string& dir);

// Host side: the user's home folder, for "~" ($HOME; %USERPROFILE% on
// Windows).
std::optional<std::string> HomeFolder();

// The whole text of an ordinary file of at most 1 MiB (a configuration, a
// batch file); why not (the system's reason, or that it is no ordinary file
// or too large) when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& why);

}  // namespace plat
