#include "install/run.h"

#include "install/boarddrive.h"
#include "install/boardfile.h"
#include "install/check.h"
#include "install/cmdlist.h"
#include "install/config.h"
#include "install/dlpath.h"
#include "install/screenface.h"
#include "platform/dirs.h"
#include "platform/ownership.h"

namespace install {
namespace {

// ErrorExit and AbortInstall end the run by throwing this to GuardedRun,
// so that the caller (main, or a test) gets the screen back before the
// process ends.
struct RunEnded {
  Outcome outcome;
};

[[noreturn]] void EndRun(Face& face, const std::string& message) {
  std::string text = FinalText(message);
  face.ShowEnd(text);
  throw RunEnded{{1, text}};
}

void MakeWorkingDirectory(Board& board, const std::string& path, bool& created) {
  std::string host = plat::HostPath(board.drives, path);
  if (plat::PathExists(host)) return;
  // As root, the folder is the install folder's owner's, as if the board's
  // own user had made it.
  if (int error = plat::MakeDirectoryOwned(host)) {
    Located where;
    where.found = true;
    where.tried = {Attempt{host, error, false, {}}};
    Failure failed = PathFailure("Error!  Could not create %s\r\n\n", path, where);
    ErrorExit(board.face, failed.format, failed.arg);
  }
  created = true;
}

std::string Summary(const InstallState& st) {
  std::string text = "Installation complete\r\n\n";
  if (st.command_added || st.download_added) {
    text += "Vanstow made the following change(s) to your PCBoard setup:\r\n";
    if (st.command_added) text += "  Command " + st.command_name + " added to " + st.command_list + "\r\n";
    if (st.download_added) text += "  " + st.download + " added to " + st.download_list + "\r\n";
    text += "\r\n";
  }
  text += FoundLater(st);
  return text;
}

}  // namespace

std::string FinalText(const std::string& message) { return "\n" + std::string(kBanner) + "\r\n" + message; }

std::string ChangesBeforeStop(const InstallState& st) {
  // A folder is named without the separator that the download list's entry
  // ends in.
  auto folder = [](std::string path) {
    if (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
  };
  std::string list;
  if (st.userdata_created) list += "  Folder " + folder(st.userdata) + " created\r\n";
  if (st.download_created) list += "  Folder " + folder(st.download) + " created\r\n";
  if (st.download_added) {
    list += "  " + st.download + " added to " + st.download_list;
    list += "\r\n";
    if (auto backup = BackupPath(st.download_list)) list += "  The old list is kept as " + *backup + "\r\n";
  }
  if (st.command_added) list += "  Command " + st.command_name + " added to " + st.command_list + "\r\n";
  if (list.empty()) return "Nothing was changed.\r\n\n";
  return "Vanstow had made these change(s) before it stopped:\r\n" + list + "\r\n";
}

void ErrorExit(Face& face, const char* format, const std::string& arg) { EndRun(face, FormatMessage(format, arg)); }

void AbortInstall(Face& face) {
  // Every file of the run is closed by the step that opened it before any
  // prompt, so nothing is open here.
  EndRun(face, face.abort_text);
}

void Fail(Board& board, const std::optional<Failure>& failure) {
  if (failure) ErrorExit(board.face, failure->format, failure->arg);
}

void ReadPcboardDat(Board& board, InstallState& st) {
  Fail(board, ReadPcboardDatFile(board.drives, st));
  // The board named is the board changed: its DOS paths must lead back to it.
  Located dat = LocateBoardFile(board.drives, st.relative_from, st.pcboard_dat);
  Fail(board, CheckBoardDrive(board.drives, st, dat.host));
  // The node folder that the board's own settings gave, beside the mark.
  if (!st.node_note.empty() && st.node_note.rfind("node folder", 0) == 0)
    board.face.StepNote(9, st.node_note.substr(0, st.node_note.find(',')));
}

void ReadConferenceRecord(Board& board, InstallState& st) { Fail(board, ReadConferenceFile(board.drives, st)); }

void AddDownloadPath(Board& board, InstallState& st) {
  // The first change to the board's files is made here: whatever would stop
  // this step or the next is checked first, so a run that cannot finish
  // leaves the board as it was.
  Fail(board, CheckBoardFiles(board.drives, st));
  // Every file of the board has been found: the working folders now.
  MakeWorkingDirectory(board, st.userdata, st.userdata_created);
  MakeWorkingDirectory(board, st.download, st.download_created);
  Fail(board, UpdateDownloadList(board.drives, st));
}

void RegisterCommand(Board& board, InstallState& st) {
  bool present = false;
  Fail(board, FindCommand(board.drives, st, present));
  if (present) return;
  if (auto name = board.face.AskCommand()) Fail(board, AppendCommand(board.drives, st, *name));
  board.face.CommandSettled();
}

void RunStep(Board& board, int row, const char* label, const std::function<void()>& work) {
  board.face.StepStarted(row, label);
  work();
  board.face.StepDone(row, label);
}

Outcome GuardedRun(Face& face, const std::function<Outcome()>& body, const std::function<std::string()>& changes) {
  // Ctrl+C at any question ends the run as Escape does, without reaching
  // the field.
  face.OnInterrupt([&face] { AbortInstall(face); });
  try {
    return body();
  } catch (const RunEnded& end) {
    face.OnInterrupt(nullptr);
    Outcome outcome = end.outcome;
    outcome.changes = changes();
    face.ShowChanges(outcome.changes);
    return outcome;
  }
}

void FindPcboardDat(Board& board, const InstallEnv& env, InstallState& st) {
  Face& face = board.face;
  if (env.setup_error) ErrorExit(face, "%s", "Error!  " + *env.setup_error + "\r\n\n");
  face.Scanning();
  auto candidate = LocatePcboardDat(env);
  SetInstallPaths(env, st);

  face.MainScreen();
  // The path asked for is taken as DOS takes it, from the current folder;
  // the board's own paths, once PCBOARD.DAT is known, also from the board's
  // node folder and PCBOARD.DAT's.
  st.relative_from = {BoardCurrentFolder(env)};
  st.pcboard_dat = face.AskPcboardDat(candidate, [&](const std::string& path) {
    return LocateBoardFile(board.drives, st.relative_from, path).found;
  });
  // Without a question, a path that names nothing ends the run here.
  if (st.pcboard_dat.empty())
    ErrorExit(face, "Error!  PCBOARD.DAT not found: name it as the operand or in PCBDAT\r\n\n");
  Located where = LocateBoardFile(board.drives, st.relative_from, st.pcboard_dat);
  if (!where.found) Fail(board, PathFailure("Error!  PCBOARD.DAT not found at %s\r\n\n", st.pcboard_dat, where));
  st.relative_from = RelativeFolders(env, st.pcboard_dat, &st.node_note);
}

Outcome RunInstaller(screen::Console& con, const InstallEnv& env) {
  ScreenFace face(con);
  return RunInstaller(face, env);
}

Outcome RunInstaller(Face& face, const InstallEnv& env) {
  Board board{face, env.drives};
  InstallState st;
  return GuardedRun(
      face,
      [&]() -> Outcome {
        FindPcboardDat(board, env, st);

        // The Tavrin files and PKZIP.EXE first; the working folders are
        // made once every file of the board has been found
        // (AddDownloadPath), so a run that stops before makes nothing.
        const InstallFolder where = ChooseInstallFolder(env);
        if (!where.found) ErrorExit(face, "%s", ProductFilesRefusal(where));
        PkzipSearch pkzip = FindPkzip(env);
        if (!pkzip.found) ErrorExit(face, "%s", PkzipMissingMessage(pkzip));
        // A TAVRIN.PPE path that the command record cannot hold is refused
        // before any of the board's files is touched.
        if (auto failed = PpePathTooLong(st)) ErrorExit(face, failed->format, failed->arg);

        RunStep(board, 9, "Checking PCBOARD.DAT", [&] { ReadPcboardDat(board, st); });
        RunStep(board, 10, "Checking CNAME.@@@", [&] { ReadConferenceRecord(board, st); });
        RunStep(board, 11, "Checking DLPATH.LST", [&] { AddDownloadPath(board, st); });
        RunStep(board, 12, "Checking CMD.LST", [&] { RegisterCommand(board, st); });

        // All is done: here Ctrl+C is a key like Escape, and leads to the
        // summary.
        face.OnInterrupt(nullptr);
        face.Succeeded("Installation successful!");
        std::string text = FinalText(Summary(st));
        face.ShowEnd(text);
        return {0, text};
      },
      [&] { return ChangesBeforeStop(st); });
}

}  // namespace install
