#include "install/dlpath.h"

#include "install/config.h"
#include "install/boardfile.h"
#include "platform/dirs.h"
#include "platform/share.h"

namespace install {

std::string DownloadEntry(std::string download) {
  char sep = plat::BoardSeparator(download);
  if (download.empty() || download.back() != sep) download += sep;
  return download;
}

bool HasDownloadEntry(std::string_view list, std::string_view entry) {
  // The comparison without the drive letter only makes sense for a DOS path.
  bool has_drive = plat::DriveOf(entry) != 0;
  bool present = false;
  for (auto& line : DosTextLines(list)) {
    TrimLineEnd(line);
    if (SameNoCase(line, entry) || (has_drive && SameNoCase(line, entry.substr(2)))) present = true;
  }
  return present;
}

std::string RewriteDownloadList(std::string_view list, std::string_view entry) {
  std::string out;
  bool inserted = false;
  for (auto& line : DosTextLines(list)) {
    bool percent = !line.empty() && line[0] == '%';
    TrimLineEnd(line);
    if (percent && !inserted) {
      out.append(entry).append("\r\n");
      inserted = true;
    }
    if (!line.empty()) out.append(line).append("\r\n");
  }
  if (!inserted) out.append(entry).append("\r\n");
  return out;
}

std::optional<std::string> BackupPath(std::string_view list_path) {
  if (list_path.size() < 4) return std::nullopt;
  return std::string(list_path.substr(0, list_path.size() - 4)) + ".BAK";
}

std::optional<Failure> UpdateDownloadList(const plat::DriveMap& drives, InstallState& st) {
  const std::string& list = st.download_list;
  std::string content;
  {
    plat::File f;
    if (OpenBoardFile(drives, list, plat::OpenFor::Read, plat::ShareMode::DenyNone, f) != 0)
      return Failure{"Error!  Could not open %s\r\n\n", list};
    if (!ReadRest(f, content)) return Failure{"Error!  Could not read %s\r\n\n", list};
  }
  st.download = DownloadEntry(st.download);
  if (HasDownloadEntry(content, st.download)) return std::nullopt;

  auto backup = BackupPath(list);
  if (!backup) return Failure{"Error!  %s is too short a name for the download path list\r\n\n", list};
  // The host names, taken before the rename: the list keeps the name it has
  // on the host, whatever the letter case in the board's configuration.
  std::string host_list = plat::ResolveName(plat::HostPath(drives, list)).value_or(plat::HostPath(drives, list));
  std::string host_backup = plat::HostPath(drives, *backup);
  // The new list is written whole under a name of its own, beside the list,
  // and only then renamed to the list's name: whenever the run stops, the
  // list's name holds the old list or the whole new one, or (between the
  // two renames) nothing while the backup holds the old list.
  std::string host_new = plat::HostPath(drives, std::string(list.substr(0, list.size() - 4)) + ".$$$");

  plat::Delete(host_backup);
  // A rename that fails leaves the list as it was, under its own name.
  if (plat::RenameFile(host_list, host_backup) != 0) return Failure{"Error!  Could not open %s\r\n\n", *backup};
  // From here on the old list lives only under the backup name; every
  // failure puts it back, replacing whatever was made of the new list.
  auto put_back = [&](const char* format, const std::string& arg) {
    plat::Delete(host_new);
    if (plat::RenameFile(host_backup, host_list) != 0)
      return Failure{"Error!  Could not restore %s from its backup\r\n\n", list};
    return Failure{format, arg};
  };

  plat::File old_list;
  if (plat::OpenShared(host_backup, plat::OpenFor::Read, plat::ShareMode::DenyNone, old_list) != 0)
    return put_back("Error!  Could not open %s\r\n\n", *backup);
  std::string old_content;
  if (!ReadRest(old_list, old_content)) return put_back("Error!  Could not read %s\r\n\n", *backup);

  plat::File new_list;
  if (plat::OpenShared(host_new, plat::OpenFor::Create, plat::ShareMode::DenyReadWrite, new_list) != 0)
    return put_back("Error!  Could not open %s\r\n\n", list);
  std::string text = RewriteDownloadList(old_content, st.download);
  int write_error = new_list.WriteAll(text.data(), text.size());
  if (write_error == 0) write_error = new_list.Sync();
  int close_error = new_list.Close();
  if (write_error != 0 || close_error != 0 || plat::RenameFile(host_new, host_list) != 0) {
    return put_back("Error!  Could not write %s; the old list was put back\r\n\n", list);
  }
  old_list.Close();
  st.download_added = true;
  return std::nullopt;
}

}  // namespace install
