#include "install/boarddrive.h"

#include <vector>

#include "install/boardfile.h"
#include "platform/dirs.h"
#include "platform/dosname.h"

namespace install {
namespace {

bool IsSep(char c, plat::HostSyntax syntax) { return c == '/' || (syntax == plat::HostSyntax::Windows && c == '\\'); }

// The components of a path, separators as the syntax has them.
std::vector<std::string_view> Parts(std::string_view path, bool backslash_too) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || (backslash_too && path[i] == '\\')) {
      if (i > start) out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::string FolderOf(const std::string& host, plat::HostSyntax syntax) {
  for (std::size_t i = host.size(); i-- > 0;)
    if (IsSep(host[i], syntax)) return plat::TrimFolder(host.substr(0, i == 0 ? 1 : i));
  return ".";
}

}  // namespace

std::optional<DriveEntry> DriveEntryFor(std::string_view dat_folder, std::string_view board_path,
                                        plat::HostSyntax syntax) {
  char drive = plat::DriveOf(board_path);
  if (drive == 0) return std::nullopt;
  const bool windows = syntax == plat::HostSyntax::Windows;
  std::vector<std::string_view> dos = Parts(board_path.substr(2), true);
  if (!dos.empty()) dos.pop_back();  // the file's name
  if (dos.empty()) return std::nullopt;
  // Where each component of the host folder ends, to cut it there.
  std::vector<std::size_t> ends;
  std::vector<std::string_view> host;
  {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= dat_folder.size(); ++i) {
      if (i == dat_folder.size() || IsSep(dat_folder[i], syntax)) {
        if (i > start) {
          host.push_back(dat_folder.substr(start, i - start));
          ends.push_back(start);
        }
        start = i + 1;
      }
    }
  }
  // A Windows drive ("D:") is the folder's root, never a component to match.
  std::size_t first = (windows && !host.empty() && host[0].size() == 2 && host[0][1] == ':') ? 1 : 0;
  // From the folder itself upwards: the nearest folder whose last
  // components are the DOS path's first ones.
  for (std::size_t top = host.size(); top > first; --top) {
    std::size_t best = 0;
    for (std::size_t n = 1; n <= dos.size() && n <= top - first; ++n) {
      bool same = true;
      for (std::size_t k = 0; k < n && same; ++k) same = plat::SameDosName(host[top - n + k], dos[k]);
      if (same) best = n;
    }
    if (best == 0) continue;
    std::size_t cut = ends[top - best];
    std::string root = plat::TrimFolder(dat_folder.substr(0, cut));
    if (root.empty()) root = "/";
    return DriveEntry{drive, root};
  }
  return std::nullopt;
}

std::optional<Failure> CheckBoardDrive(const plat::DriveMap& drives, const InstallState& st,
                                       const std::string& dat_host) {
  // Only a PCBOARD.DAT named by a host path: one named on a mapped drive is
  // where the map says.
  char dat_drive = plat::DriveOf(st.pcboard_dat);
  if (dat_drive != 0 && drives.Mapped(dat_drive)) return std::nullopt;
  const plat::HostSyntax syntax = drives.syntax;
  const std::string dat_folder = FolderOf(dat_host, syntax);
  for (const std::string* path : {&st.conference, &st.command_list}) {
    char d = plat::DriveOf(*path);
    if (d == 0) continue;
    auto entry = DriveEntryFor(dat_folder, *path, syntax);
    const std::string letter{d, ':'};
    const auto index = static_cast<std::size_t>(d - 'A');
    std::string now;  // where the drive leads now; "" when nowhere
    if (drives.Mapped(d))
      now = drives.root[index];
    else if (syntax == plat::HostSyntax::Windows)
      now = letter + "\\";
    if (!now.empty() && (!entry || plat::SameFile(now, entry->folder))) continue;
    std::string text = "Error!  " + st.pcboard_dat + " names " + *path + ", ";
    if (now.empty())
      text += "on drive " + letter + ", which no DOSDRIVES entry maps";
    else
      text += "but drive " + letter + " is " + now + " here, not the folder that holds this board (" +
              (entry ? entry->folder : dat_folder) + ")";
    text += ": vanstow would not change this board's files.\r\n";
    if (entry)
      text += "Map drive " + letter + " to the board's folder:\r\n  " +
              plat::DriveMapSetting(letter.substr(0, 1) + "=" + entry->folder, syntax);
    else
      text += "Map drive " + letter + " to the board's folder, in the form " + plat::DriveMapForm(syntax);
    return Failure{"%s", text + "\r\n\n"};
  }
  return std::nullopt;
}

}  // namespace install
