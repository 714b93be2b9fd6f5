#include "install/dlpath.h"

#include "install/config.h"
#include "install/boardfile.h"
#include "platform/dirs.h"
#include "platform/dosname.h"
#include "platform/fileinfo.h"
#include "platform/ownership.h"
#include "platform/share.h"

namespace install {

std::string DownloadEntry(std::string download) {
  char sep = plat::BoardSeparator(download);
  if (download.empty() || download.back() != sep) download += sep;
  return download;
}

bool NamesEntry(std::string line, std::string_view entry) {
  TrimLineEnd(line);
  // The comparison without the drive letter only makes sense for a DOS path.
  bool has_drive = plat::DriveOf(entry) != 0;
  return plat::SameDosName(line, entry) || (has_drive && plat::SameDosName(line, entry.substr(2)));
}

bool HasDownloadEntry(std::string_view list, std::string_view entry) {
  bool present = false;
  for (auto& line : DosTextLines(list))
    if (NamesEntry(line, entry)) present = true;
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

std::string WithoutDownloadEntry(std::string_view list, std::string_view entry) {
  std::string out;
  for (auto& line : DosTextLines(list)) {
    if (NamesEntry(line, entry)) continue;
    TrimLineEnd(line);
    if (!line.empty()) out.append(line).append("\r\n");
  }
  return out;
}

std::optional<std::string> BackupPath(std::string_view list_path) {
  if (list_path.size() < 4) return std::nullopt;
  return std::string(list_path.substr(0, list_path.size() - 4)) + ".BAK";
}

namespace {

// The file called name (matched regardless of case) in the folder of
// host_file.
std::string Beside(const std::string& host_file, const std::string& name) {
  auto slash = host_file.find_last_of(plat::kHostSeparators);
  std::string path = slash == std::string::npos ? name : host_file.substr(0, slash + 1) + name;
  return plat::ResolveName(path).value_or(path);
}

// The last component of a path of the board.
std::string LastName(std::string_view path) {
  auto sep = path.find_last_of("\\/");
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

// Writes text whole as a new file under host, with the owner, group and
// permission bits of the list, and puts it on the disk; 0 or an errno value.
// A file that cannot be finished is deleted again.
// opened, when given, tells whether the file could be created at all.
// The file is made fresh (plat::CreateFresh): whatever stood under the name
// goes, and nothing is written through a link planted there.
int WriteWhole(const std::string& host, const std::string& text, const std::optional<plat::Ownership>& owner,
               bool* opened = nullptr) {
  plat::File f;
  if (int error = plat::CreateFresh(host, plat::ShareMode::DenyReadWrite, f)) return error;
  if (opened != nullptr) *opened = true;
  int error = f.WriteAll(text.data(), text.size());
  if (error == 0 && owner) error = plat::GiveOwnership(f, *owner);
  // On the disk before it takes the list's name: a crash must not leave an
  // empty or partial list under that name.
  if (error == 0) error = f.Sync();
  int close_error = f.Close();
  if (error == 0) error = close_error;
  if (error != 0) plat::Delete(host);
  return error;
}

}  // namespace

std::optional<Failure> BackupIsTheList(const std::string& list, const std::string& host, const char* kind) {
  auto backup = BackupPath(list);
  if (!backup) return std::nullopt;
  std::string host_backup = Beside(host, LastName(*backup));
  plat::FileInfo list_file = plat::Inspect(host, true);
  bool same = plat::SameDosName(LastName(list), LastName(*backup)) ||
              plat::SameFile(list_file, plat::Inspect(host_backup, true)) ||
              plat::SameFile(plat::Inspect(host, false), plat::Inspect(host_backup, false));
  if (!same) return std::nullopt;
  return Failure{"%s", "Error!  The " + std::string(kind) + " " + list + " would be replaced by its own backup " + *backup +
                           ": name a list whose backup is another file\r\n\n"};
}

std::optional<Failure> UpdateDownloadList(const plat::DriveMap& drives, InstallState& st) {
  const std::string& list = st.download_list;
  std::string content;
  std::string host;
  // The list is held deny-write from its reading to its replacement: nodes
  // go on reading it, but a second installer (or the board writing it)
  // cannot get in between, and what it finds in the list is what is
  // replaced.
  plat::File held;
  if (auto failed = OpenBoardFile(drives, st, list, "Error!  Could not open %s\r\n\n", plat::OpenFor::Read,
                                  plat::ShareMode::DenyWrite, held, &host))
    return failed;
  if (int err = ReadRest(held, content)) return ReasonFailure("Error!  Could not read %s\r\n\n", list, err);
  st.download = DownloadEntry(st.download);
  if (HasDownloadEntry(content, st.download)) {
    // Not there when the board was checked: another run added it since.
    st.download_found_later = st.download_missing;
    return std::nullopt;
  }

  auto failed = ReplaceBoardList(list, host, content, RewriteDownloadList(content, st.download));
  // The hold ends once the new list is in place.
  held.Close();
  if (!failed) st.download_added = true;
  return failed;
}

std::optional<Failure> ReplaceBoardList(const std::string& list, const std::string& host, const std::string& content,
                                        const std::string& text, const char* kind) {
  auto backup = BackupPath(list);
  if (!backup) return Failure{"Error!  %s is too short a name for the download path list\r\n\n", list};
  if (auto failed = BackupIsTheList(list, host, kind)) return failed;
  // A list that is a link is updated where it really lives, and the link
  // stays as it is; the new list is made in that same folder, so that the
  // rename that puts it in place never crosses a file system.
  bool linked = plat::IsSymbolicLink(host);
  std::string host_list = linked ? plat::RealPath(host) : host;
  std::string host_backup = Beside(host, LastName(*backup));
  std::string list_name = LastName(list);
  std::string host_new = Beside(host_list, list_name.substr(0, list_name.size() >= 4 ? list_name.size() - 4 : 0) + ".$$$");
  auto owner = plat::OwnershipOf(host_list);

  if (linked) {
    // The backup is a plain copy of the old list, never a second link to
    // the live one, and made fresh: a link planted at its name is removed,
    // never written through.
    if (int err = WriteWhole(host_backup, content, owner))
      return ReasonFailure("Error!  Could not write %s\r\n\n", *backup, err);
    int err = WriteWhole(host_new, text, owner);
    if (err == 0) err = plat::RenameFile(host_new, host_list);
    if (err != 0) {
      plat::Delete(host_new);
      return ReasonFailure("Error!  Could not write %s; the list was left as it was\r\n\n", list, err);
    }
    return std::nullopt;
  }

  // The new list is written whole under a name of its own, beside the list,
  // and only then renamed to the list's name: whenever the run stops, the
  // list's name holds the old list or the whole new one, or (between the
  // two renames) nothing while the backup holds the old list.  The backup
  // is the old list itself, with its owner and permissions; whatever stood
  // under the backup's name (a link too, never what it names) is replaced by
  // the rename.
  plat::Delete(host_backup);
  // A rename that fails leaves the list as it was, under its own name.
  if (int err = plat::RenameFile(host_list, host_backup))
    return ReasonFailure("Error!  Could not open %s\r\n\n", *backup, err);
  // From here on the old list lives only under the backup name; every
  // failure puts it back, replacing whatever was made of the new list.
  auto put_back = [&](const char* format, const std::string& arg, int error) {
    plat::Delete(host_new);
    if (int err = plat::RenameFile(host_backup, host_list))
      return ReasonFailure("Error!  Could not restore %s from its backup\r\n\n", list, err);
    return ReasonFailure(format, arg, error);
  };

  bool opened = false;
  int error = WriteWhole(host_new, text, owner, &opened);
  if (!opened) return put_back("Error!  Could not open %s\r\n\n", list, error);
  if (error == 0) error = plat::RenameFile(host_new, host_list);
  if (error != 0) return put_back("Error!  Could not write %s; the old list was put back\r\n\n", list, error);
  return std::nullopt;
}

}  // namespace install
