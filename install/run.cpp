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

// AbortRun ends the run by throwing this to GuardedRun, from inside the
// key read where Escape or Ctrl+C came, so that the caller (main, or a
// test) gets the screen back before the process ends.
struct RunAborted {
  Outcome outcome;
};

// Clears the screen to the final text of message and gives the run's
// outcome with status.
Outcome Ended(Face& face, int status, const std::string& message) {
  std::string text = FinalText(message);
  face.ShowEnd(text);
  return {status, text};
}

std::optional<Failure> MakeWorkingDirectory(Board& board, const std::string& path, bool& created) {
  std::string host = plat::HostPath(board.drives, path);
  if (plat::PathExists(host)) return std::nullopt;
  // As root, the folder is the install folder's owner's, as if the board's
  // own user had made it.
  if (int error = plat::MakeDirectoryOwned(host))
    return FoundPathFailure("Error!  Could not create %s\r\n\n", path, host, error);
  created = true;
  return std::nullopt;
}

// The Tavrin files and PKZIP.EXE, and a TAVRIN.PPE path that the command
// record can hold: refused before any of the board's files is touched.
std::optional<Failure> CheckInstallFiles(const InstallEnv& env, const InstallState& st) {
  const InstallFolder where = ChooseInstallFolder(env);
  if (!where.found) return Failure{"%s", ProductFilesRefusal(where)};
  PkzipSearch pkzip = FindPkzip(env);
  if (!pkzip.found) return Failure{"%s", PkzipMissingMessage(pkzip)};
  return PpePathTooLong(st);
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
  return ChangesText(list);
}

std::string ChangesText(const std::string& list) {
  if (list.empty()) return "Nothing was changed.\r\n\n";
  return "Vanstow had made these change(s) before it stopped:\r\n" + list + "\r\n";
}

Outcome Stopped(Face& face, const Failure& failure) {
  return Ended(face, 1, FormatMessage(failure.format, failure.arg));
}

Outcome Finished(Face& face, const std::string& message) { return Ended(face, 0, message); }

Outcome Aborted(Face& face) {
  // Every file of the run is closed by the step that opened it before any
  // prompt, so nothing is open here.
  return Ended(face, 1, face.abort_text);
}

void AbortRun(Face& face) { throw RunAborted{Aborted(face)}; }

std::optional<Failure> ReadPcboardDat(Board& board, InstallState& st) {
  if (auto failed = ReadPcboardDatFile(board.drives, st)) return failed;
  // The board named is the board changed: its DOS paths must lead back to it.
  Located dat = LocateBoardFile(board.drives, st.relative_from, st.pcboard_dat);
  if (auto failed = CheckBoardDrive(board.drives, st, dat.host)) return failed;
  // The node folder that the board's own settings gave, beside the mark.
  if (!st.node_note.empty() && st.node_note.rfind("node folder", 0) == 0)
    board.face.StepNote(9, st.node_note.substr(0, st.node_note.find(',')));
  return std::nullopt;
}

std::optional<Failure> ReadConferenceRecord(Board& board, InstallState& st) {
  return ReadConferenceFile(board.drives, st);
}

std::optional<Failure> AddDownloadPath(Board& board, InstallState& st) {
  // The first change to the board's files is made here: whatever would stop
  // this step or the next is checked first, so a run that cannot finish
  // leaves the board as it was.
  if (auto failed = CheckBoardFiles(board.drives, st)) return failed;
  // Every file of the board has been found: the working folders now.
  if (auto failed = MakeWorkingDirectory(board, st.userdata, st.userdata_created)) return failed;
  if (auto failed = MakeWorkingDirectory(board, st.download, st.download_created)) return failed;
  return UpdateDownloadList(board.drives, st);
}

std::optional<Failure> RegisterCommand(Board& board, InstallState& st) {
  bool present = false;
  if (auto failed = FindCommand(board.drives, st, present)) return failed;
  if (present) return std::nullopt;
  if (auto name = board.face.AskCommand())
    if (auto failed = AppendCommand(board.drives, st, *name)) return failed;
  board.face.CommandSettled();
  return std::nullopt;
}

std::optional<Failure> RunSteps(Board& board, const std::vector<ListedStep>& steps) {
  for (const ListedStep& step : steps) {
    board.face.StepStarted(step.row, step.label);
    if (auto failed = step.work()) return failed;
    board.face.StepDone(step.row, step.label);
  }
  return std::nullopt;
}

Outcome GuardedRun(Face& face, const std::function<Outcome()>& body, const std::function<std::string()>& changes) {
  // Ctrl+C at any question ends the run as Escape does, without reaching
  // the field.
  face.OnInterrupt([&face] { AbortRun(face); });
  Outcome outcome{1, {}};
  try {
    outcome = body();
  } catch (const RunAborted& aborted) {
    outcome = aborted.outcome;
  }
  if (outcome.status == 0) return outcome;
  face.OnInterrupt(nullptr);
  outcome.changes = changes();
  face.ShowChanges(outcome.changes);
  return outcome;
}

std::optional<Failure> FindPcboardDat(Board& board, const InstallEnv& env, InstallState& st) {
  Face& face = board.face;
  if (env.setup_error) return Failure{"%s", "Error!  " + *env.setup_error + "\r\n\n"};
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
    return Failure{"Error!  PCBOARD.DAT not found: name it as the operand or in PCBDAT\r\n\n", {}};
  Located where = LocateBoardFile(board.drives, st.relative_from, st.pcboard_dat);
  if (!where.found) return PathFailure("Error!  PCBOARD.DAT not found at %s\r\n\n", st.pcboard_dat, where);
  st.relative_from = RelativeFolders(env, st.pcboard_dat, &st.node_note);
  return std::nullopt;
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
        if (auto failed = FindPcboardDat(board, env, st)) return Stopped(face, *failed);
        // The working folders are made once every file of the board has
        // been found (AddDownloadPath), so a run that stops before makes
        // nothing.
        if (auto failed = CheckInstallFiles(env, st)) return Stopped(face, *failed);
        if (auto failed = RunSteps(board, {
                                              {9, "Checking PCBOARD.DAT", [&] { return ReadPcboardDat(board, st); }},
                                              {10, "Checking CNAME.@@@", [&] { return ReadConferenceRecord(board, st); }},
                                              {11, "Checking DLPATH.LST", [&] { return AddDownloadPath(board, st); }},
                                              {12, "Checking CMD.LST", [&] { return RegisterCommand(board, st); }},
                                          }))
          return Stopped(face, *failed);

        // All is done: here Ctrl+C is a key like Escape, and leads to the
        // summary.
        face.OnInterrupt(nullptr);
        face.Succeeded("Installation successful!");
        return Finished(face, Summary(st));
      },
      [&] { return ChangesBeforeStop(st); });
}

}  // namespace install
