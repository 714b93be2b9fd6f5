// Reading the board's configuration: two lines of PCBOARD.DAT and the
// download list field of the conference file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/state.h"
#include "platform/dospath.h"

namespace install {

// The lines of PCBOARD.DAT that name the conference file and the command list.
inline constexpr std::size_t kConferenceLine = 31;
inline constexpr std::size_t kCommandListLine = 232;
// Where the conference file keeps the path of the download path list.
inline constexpr std::size_t kDlpathOffset = 517;
inline constexpr std::size_t kDlpathField = 33;

// The message for an empty line 232 (with the PCBOARD.DAT path): the board
// then loads no command list, and there is nowhere to register a command.
inline constexpr const char* kNoCommandList =
    "Error!  Line 232 of %s is empty: the board has no command list (CMD.LST).\r\n"
    "Name one there with the board's setup program, then run vanstow again.\r\n\n";

// Strips trailing line feeds, carriage returns and blanks.
void TrimLineEnd(std::string& text);

// The lines of a DOS text file, each whole however long, without its line
// end (CR LF, or a bare LF).  A character 26 ends the text; a last line
// without a line end counts when it is not empty.
std::vector<std::string> DosTextLines(std::string_view content);

// Conference file path ("%s.@@@" of line 31) and command list path (line
// 232), both trimmed; nullopt when the text has fewer than 232 lines.
struct PcboardPaths {
  std::string conference;
  std::string command_list;
};
std::optional<PcboardPaths> PcboardDatPaths(std::string_view content);

// The download list path held at kDlpathOffset of the conference file's
// first bytes (up to the first NUL of the field, or all of it); nullopt when
// fewer than kDlpathOffset + kDlpathField bytes are given.
std::optional<std::string> DownloadListField(std::string_view head);

// The two reading steps on the board's files: they fill the state or say
// what failed.
std::optional<Failure> ReadPcboardDatFile(const plat::DriveMap& drives, InstallState& st);
std::optional<Failure> ReadConferenceFile(const plat::DriveMap& drives, InstallState& st);

}  // namespace install
