#include "install/check.h"

#include "install/boardfile.h"
#include "install/cmdlist.h"
#include "install/config.h"
#include "install/dlpath.h"
#include "platform/dirs.h"
#include "platform/ownership.h"
#include "platform/share.h"

namespace install {
namespace {

bool DosForm(const std::string& path) { return plat::DriveOf(path) != 0 || path.find('\\') != std::string::npos; }

std::string FolderOf(const std::string& host) {
  auto slash = host.find_last_of(plat::kHostSeparators);
  if (slash == std::string::npos) return ".";
  // A root keeps its separator (/, or C:\ on Windows).
  const bool root = slash == 0 || (plat::kHostSeparators[1] != '\0' && slash == 2 && host[1] == ':');
  return root ? host.substr(0, slash + 1) : host.substr(0, slash);
}

// Can new files be made in the folder of host?  A failure names path.
std::optional<Failure> FolderWritable(const std::string& path, const std::string& host) {
  std::string folder = FolderOf(host);
  if (int error = plat::CheckFolderWritable(folder))
    return FoundPathFailure("Error!  Could not write the folder of %s\r\n\n", path, folder, error);
  return std::nullopt;
}

}  // namespace

bool BoardUsesDosPaths(const InstallState& st) {
  return DosForm(st.pcboard_dat) || DosForm(st.conference) || DosForm(st.download_list) || DosForm(st.command_list);
}

std::optional<Failure> CheckBoardFiles(const plat::DriveMap& drives, InstallState& st) {
  // A host path in a board that names DOS paths is a path the board can
  // never open: its entry would do nothing, and later runs would find it.
  if (BoardUsesDosPaths(st) && (plat::DriveOf(st.prefix) == 0 || st.install_dir_foreign))
    return Failure{"%s", "Error!  The install folder " + st.install_dir +
                             " is on no drive that DOSDRIVES maps, and the board names its files in DOS form: it "
                             "could not use this folder.\r\nMap the drive that holds it, in the form " +
                             plat::DriveMapForm(drives.syntax) + "\r\n\n"};
  if (auto failed = PpePathTooLong(st)) return failed;

  std::string list_host;
  std::string content;
  {
    plat::File f;
    if (auto failed = OpenBoardFile(drives, st, st.download_list, "Error!  Could not open %s\r\n\n", plat::OpenFor::Read,
                                    plat::ShareMode::DenyNone, f, &list_host))
      return failed;
    if (int err = ReadRest(f, content))
      return ReasonFailure("Error!  Could not read %s\r\n\n", st.download_list, err);
  }
  st.download_missing = !HasDownloadEntry(content, DownloadEntry(st.download));
  if (st.download_missing) {
    if (!BackupPath(st.download_list))
      return Failure{"Error!  %s is too short a name for the download path list\r\n\n", st.download_list};
    if (auto failed = ListReplaceable(st.download_list, list_host)) return failed;
  }

  if (st.command_list.empty()) return Failure{kNoCommandList, st.pcboard_dat};
  bool present = false;
  std::string command_host;
  if (auto failed = FindCommand(drives, st, present, &command_host)) return failed;
  st.command_missing = !present;
  if (!present) return OpenableForOutput(st.command_list, command_host);
  return std::nullopt;
}

std::optional<Failure> ListReplaceable(const std::string& list, const std::string& host, const char* kind) {
  if (auto failed = BackupIsTheList(list, host, kind)) return failed;
  // The new list is made where the list really lives, the backup beside
  // the name the board uses.
  if (auto failed = FolderWritable(list, plat::RealPath(host))) return failed;
  return FolderWritable(list, host);
}

std::optional<Failure> OpenableForOutput(const std::string& list, const std::string& host) {
  // Opened as the append will open it, and let go at once: a list that the
  // board holds open now is refused before anything is changed.
  plat::File probe;
  if (int error = plat::OpenShared(host, plat::OpenFor::Read, plat::ShareMode::DenyReadWrite, probe))
    return FoundPathFailure("Error!  Could not open %s for output\r\n\n", list, host, error);
  return std::nullopt;
}

std::string FoundLater(const InstallState& st) {
  std::string list;
  if (st.download_found_later) list += "  " + st.download + " in " + st.download_list + "\r\n";
  if (st.command_found_later)
    list += "  A command that runs " + PpePath(st.prefix) + " in " + st.command_list + "\r\n";
  if (list.empty()) return list;
  return "Another run added these meanwhile; Vanstow did not add them again:\r\n" + list + "\r\n";
}

}  // namespace install
