#include "install/remove.h"

#include <cerrno>

#include "install/boardfile.h"
#include "install/check.h"
#include "install/cmdlist.h"
#include "install/config.h"
#include "install/dlpath.h"
#include "platform/dirs.h"
#include "platform/share.h"

namespace install {
namespace {

// The DOWNLOAD folder, named without the separator its list entry ends in.
std::string DownloadFolder(const InstallState& st) { return st.prefix + "DOWNLOAD"; }

constexpr const char* kCommandList = "command list";

std::optional<Failure> ListRewritable(const std::string& list, const std::string& host, const char* kind) {
  if (!BackupPath(list)) return Failure{"Error!  %s is too short a name to keep its old copy beside it\r\n\n", list};
  return ListReplaceable(list, host, kind);
}

// Reads a list of the board whole, opened under share (held in f for as
// long as the caller keeps it); host receives where it was found.
std::optional<Failure> ReadList(const plat::DriveMap& drives, const InstallState& st, const std::string& list,
                                plat::ShareMode share, plat::File& f, std::string& content, std::string& host) {
  if (auto failed =
          OpenBoardFile(drives, st, list, "Error!  Could not open %s\r\n\n", plat::OpenFor::Read, share, f, &host))
    return failed;
  if (int err = ReadRest(f, content)) return ReasonFailure("Error!  Could not read %s\r\n\n", list, err);
  return std::nullopt;
}

Failure Misaligned(const InstallState& st) {
  return Failure{"Error!  %s is not a whole number of 64-byte records; nothing was changed\r\n\n", st.command_list};
}

RemovalState::Folder FolderState(const plat::DriveMap& drives, const std::string& path) {
  std::string host = plat::HostPath(drives, path);
  // A file of that name is none of ours.
  if (!plat::IsDirectory(host) || plat::IsSymbolicLink(host)) return RemovalState::Folder::Absent;
  return plat::IsEmptyDirectory(host) ? RemovalState::Folder::Empty : RemovalState::Folder::NotEmpty;
}

std::string CommandShown(const std::string& name) { return name.empty() ? "(no name)" : name; }

std::string KeptLine(const std::string& folder) { return "Folder " + folder + " is kept: it is not empty\r\n"; }

}  // namespace

std::optional<Failure> CheckDownloadRemoval(const plat::DriveMap& drives, InstallState& st, RemovalState& rs) {
  std::string content, host;
  plat::File f;
  if (auto failed = ReadList(drives, st, st.download_list, plat::ShareMode::DenyNone, f, content, host)) return failed;
  st.download = DownloadEntry(st.download);
  rs.entry_listed = HasDownloadEntry(content, st.download);
  if (rs.entry_listed) return ListRewritable(st.download_list, host, "download path list");
  return std::nullopt;
}

std::optional<Failure> CheckCommandRemoval(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs) {
  if (st.command_list.empty()) return Failure{kNoCommandList, st.pcboard_dat};
  std::string content, host;
  plat::File f;
  if (auto failed = ReadList(drives, st, st.command_list, plat::ShareMode::DenyNone, f, content, host)) return failed;
  f.Close();
  rs.commands = CommandsRunning(content, PpePath(st.prefix));
  if (rs.commands.empty()) return std::nullopt;
  if (content.size() % kRecordSize != 0) return Misaligned(st);
  if (auto failed = ListRewritable(st.command_list, host, kCommandList)) return failed;
  // The rewrite holds the list to itself as an installation's append does.
  return OpenableForOutput(st.command_list, host);
}

void CheckFolders(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs) {
  rs.userdata = FolderState(drives, st.userdata);
  rs.download = FolderState(drives, DownloadFolder(st));
}

std::vector<std::string> Findings(const InstallState& st, const RemovalState& rs) {
  std::vector<std::string> lines;
  if (rs.entry_listed) lines.push_back("  " + st.download + " in " + st.download_list);
  for (const auto& name : rs.commands) lines.push_back("  Command " + CommandShown(name) + " in " + st.command_list);
  auto folder = [&](RemovalState::Folder state, const std::string& path) {
    if (state == RemovalState::Folder::Empty) lines.push_back("  Folder " + path + ", empty");
    if (state == RemovalState::Folder::NotEmpty) lines.push_back("  Folder " + path + ", not empty: it is kept");
  };
  folder(rs.userdata, st.userdata);
  folder(rs.download, DownloadFolder(st));
  return lines;
}

bool AnythingToRemove(const RemovalState& rs) {
  return rs.entry_listed || !rs.commands.empty() || rs.userdata == RemovalState::Folder::Empty ||
         rs.download == RemovalState::Folder::Empty;
}

std::optional<Failure> RemoveDownloadEntry(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs) {
  if (!rs.entry_listed) return std::nullopt;
  // Held deny-write from its reading to its replacement, as an
  // installation holds it: nodes go on reading, nobody writes in between.
  std::string content, host;
  plat::File held;
  if (auto failed = ReadList(drives, st, st.download_list, plat::ShareMode::DenyWrite, held, content, host))
    return failed;
  // Gone since it was checked (another removal): nothing to do.
  if (!HasDownloadEntry(content, st.download)) return std::nullopt;
  auto failed = ReplaceBoardList(st.download_list, host, content, WithoutDownloadEntry(content, st.download));
  if (!failed) rs.entry_removed = true;
  return failed;
}

std::optional<Failure> RemoveCommands(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs) {
  if (rs.commands.empty()) return std::nullopt;
  // Held deny-write from its reading to its replacement, as the download
  // list is: nobody writes in between (the check made sure that nobody had
  // it open at all), and the new list is made under deny-read/write.  A
  // deny-read/write hold here would keep the holder itself from renaming it
  // on Windows.
  std::string content, host;
  plat::File held;
  if (auto failed = ReadList(drives, st, st.command_list, plat::ShareMode::DenyWrite, held, content, host))
    return failed;
  const std::string ppe = PpePath(st.prefix);
  rs.commands = CommandsRunning(content, ppe);
  if (rs.commands.empty()) return std::nullopt;
  if (content.size() % kRecordSize != 0) return Misaligned(st);
  auto failed = ReplaceBoardList(st.command_list, host, content, WithoutCommands(content, ppe), kCommandList);
  if (!failed) rs.commands_removed = true;
  return failed;
}

std::optional<Failure> RemoveFolders(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs) {
  auto remove = [&](RemovalState::Folder state, const std::string& path, bool& removed) -> std::optional<Failure> {
    if (state == RemovalState::Folder::NotEmpty) rs.kept.push_back(path);
    if (state != RemovalState::Folder::Empty) return std::nullopt;
    std::string host = plat::HostPath(drives, path);
    int error = plat::RemoveEmptyDirectory(host);
    if (error == 0) {
      removed = true;
    } else if (error == ENOTEMPTY) {
      // Something was put in it since it was looked at: it stays.
      rs.kept.push_back(path);
    } else {
      return FoundPathFailure("Error!  Could not remove %s\r\n\n", path, host, error);
    }
    return std::nullopt;
  };
  if (auto failed = remove(rs.userdata, st.userdata, rs.userdata_removed)) return failed;
  return remove(rs.download, DownloadFolder(st), rs.download_removed);
}

namespace {

std::string ChangeLines(const InstallState& st, const RemovalState& rs) {
  std::string list;
  if (rs.entry_removed) {
    list += "  " + st.download + " removed from " + st.download_list + "\r\n";
    if (auto backup = BackupPath(st.download_list)) list += "  The old list is kept as " + *backup + "\r\n";
  }
  if (rs.commands_removed) {
    for (const auto& name : rs.commands)
      list += "  Command " + CommandShown(name) + " removed from " + st.command_list + "\r\n";
    if (auto backup = BackupPath(st.command_list)) list += "  The old list is kept as " + *backup + "\r\n";
  }
  if (rs.userdata_removed) list += "  Folder " + st.userdata + " removed\r\n";
  if (rs.download_removed) list += "  Folder " + DownloadFolder(st) + " removed\r\n";
  return list;
}

}  // namespace

std::string RemovalSummary(const InstallState& st, const RemovalState& rs) {
  std::string text = "Removal complete\r\n\n";
  std::string list = ChangeLines(st, rs);
  if (list.empty())
    text += "Nothing was changed: the board holds nothing that an installation from " + st.install_dir +
            " adds.\r\n\n";
  else
    text += "Vanstow made the following change(s) to your PCBoard setup:\r\n" + list + "\r\n";
  if (!rs.kept.empty()) {
    for (const auto& folder : rs.kept) text += KeptLine(folder);
    text += "\r\n";
  }
  return text;
}

std::string RemovalChangesBeforeStop(const InstallState& st, const RemovalState& rs) {
  return ChangesText(ChangeLines(st, rs));
}

std::optional<Failure> RemoveAll(const plat::DriveMap& drives, const InstallState& st, RemovalState& rs) {
  if (auto failed = RemoveDownloadEntry(drives, st, rs)) return failed;
  if (auto failed = RemoveCommands(drives, st, rs)) return failed;
  return RemoveFolders(drives, st, rs);
}

Outcome RunRemoval(Face& face, const InstallEnv& env) {
  Board board{face, env.drives};
  InstallState st;
  RemovalState rs;
  face.abort_text = "Removal aborted\r\n\n";
  return GuardedRun(
      face,
      [&]() -> Outcome {
        if (auto failed = FindPcboardDat(board, env, st)) return Stopped(face, *failed);
        // Everything an installation would read is read and checked first,
        // so that a removal that cannot finish changes nothing.
        if (auto failed = RunSteps(
                board, {
                           {9, "Checking PCBOARD.DAT", [&] { return ReadPcboardDat(board, st); }},
                           {10, "Checking CNAME.@@@", [&] { return ReadConferenceRecord(board, st); }},
                           {11, "Checking DLPATH.LST", [&] { return CheckDownloadRemoval(board.drives, st, rs); }},
                           {12, "Checking CMD.LST", [&] { return CheckCommandRemoval(board.drives, st, rs); }},
                       }))
          return Stopped(face, *failed);
        CheckFolders(board.drives, st, rs);

        // Nothing found, nothing asked: each piece of work then finds
        // nothing to do.
        const bool found = AnythingToRemove(rs);
        if (found && !face.AskRemoval(Findings(st, rs))) return Aborted(face);
        if (auto failed = RemoveAll(board.drives, st, rs)) return Stopped(face, *failed);

        face.OnInterrupt(nullptr);
        face.Succeeded(found ? "Removal successful!" : "Nothing to remove!");
        return Finished(face, RemovalSummary(st, rs));
      },
      [&] { return RemovalChangesBeforeStop(st, rs); });
}

}  // namespace install
