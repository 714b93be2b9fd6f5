// Opening and reading the board's files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/state.h"

#include "platform/dospath.h"
#include "platform/files.h"
#include "platform/share.h"

namespace install {

// One host path tried for a path of the board, and why it would not do.
struct Attempt {
  std::string host;
  int error = 0;               // errno of the look, 0 when it is there
  bool unmapped_drive = false;  // a DOS path on a drive DOSDRIVES does not map
  std::string image;            // what mounts that drive from an image, if anything
};

// Where a path of the board lies on the host.  A relative DOS path is tried
// from each folder of `from` in turn (see InstallState::relative_from) and
// the first under which something exists is taken; any other path, or any
// path when `from` is empty, names one host path.
struct Located {
  std::string host;  // the host path found, or the first one tried
  bool found = false;
  bool relative = false;
  std::vector<Attempt> tried;
  std::string node_note;  // what told the node folder (InstallState::node_note)
};
Located LocateBoardFile(const plat::DriveMap& drives, const std::vector<std::string>& from, const std::string& path);

// A failure about a path of the board: the message of format filled with
// path, followed, before its closing line end, by what was tried on the
// host and why it would not do, and for a relative path how to tell the
// installer the board's node folder.
Failure PathFailure(const char* format, const std::string& path, const Located& where);
// The same for a path that was found at host but could not be used there:
// the message, then host and the reason of error.
Failure FoundPathFailure(const char* format, const std::string& path, const std::string& host, int error);

// A failure with its reason: the message of format filled with arg, and
// ": " with the text of error added right after the name where the message
// goes on with what became of the file ("; nothing was added"), else before
// its closing line end.
Failure ReasonFailure(const char* format, const std::string& arg, int error);

// No board file is longer than this; a longer one is refused, never read.
inline constexpr std::int64_t kMaxBoardFile = std::int64_t{16} << 20;

// The refusal of a board file reached through a symbolic link that may not
// be followed (plat::LookAtLink): the link, its owner and where it points;
// nullopt when host is no link or one that may be followed.
std::optional<Failure> RefusedLink(const std::string& path, const std::string& host);

// Opens a file of the board, found as LocateBoardFile finds it, under a
// sharing mode; nullopt when it is open, else the failure worded with
// format (a folder is no file).  host, when given, receives the host path.
// Refused before anything is opened: a link that may not be followed
// (RefusedLink), and anything but an ordinary file (a FIFO, a device: never
// opened in a way that waits), named with what it is; refused once open: a
// file longer than kMaxBoardFile.  Under a hold (any mode but deny-none)
// the file held is the one the name names once the hold is taken.
std::optional<Failure> OpenBoardFile(const plat::DriveMap& drives, const InstallState& st, const std::string& path,
                                     const char* format, plat::OpenFor how, plat::ShareMode share, plat::File& out,
                                     std::string* host = nullptr);

// Reads the rest of f into out; 0, the error of a read, or EFBIG once more
// than kMaxBoardFile bytes are in.
int ReadRest(plat::File& f, std::string& out);

}  // namespace install
