#include "install/run.h"

#include <array>
#include <cstring>
#include <string_view>

#include "install/boarddrive.h"
#include "install/boardfile.h"
#include "install/check.h"
#include "install/cmdlist.h"
#include "install/config.h"
#include "install/dlpath.h"
#include "platform/dirs.h"
#include "platform/ownership.h"
#include "screen/field.h"
#include "screen/frame.h"

namespace install {
namespace {

enum Colour { BLACK = 0, BLUE = 1, LIGHTGRAY = 7, LIGHTGREEN = 10, LIGHTRED = 12, WHITE = 15 };

// The prompt's field is 60 columns wide, and it edits a buffer of 60
// characters and the terminator: a typed path has at most 60 characters.
constexpr int PATH_FIELD_WIDTH = 60;

// Below the command name's field while the name is one no caller could run.
constexpr const char* NAME_MESSAGE = "A command needs a name without blanks!";

// ErrorExit and AbortInstall end the run by throwing this to RunInstaller,
// so that the caller (main, or a test) gets the screen back before the
// process ends.
struct RunEnded {
  Outcome outcome;
};

[[noreturn]] void EndRun(screen::Console& con, const std::string& message) {
  con.TextBackground(BLACK);
  con.TextColor(LIGHTGRAY);
  con.ClrScr();
  con.GotoXY(1, 1);
  std::string text = FinalText(message);
  con.CPuts(text);
  con.Flush();
  throw RunEnded{{1, text}};
}

void At(screen::Console& con, int x, int y, std::string_view text) {
  con.GotoXY(x, y);
  con.CPuts(text);
}

void Fail(Board& board, const std::optional<Failure>& failure) {
  if (failure) ErrorExit(board.con, failure->format, failure->arg);
}

void StartupScreen(screen::Console& con) {
  con.TextBackground(BLACK);
  con.SetCursorType(screen::CursorShape::Hidden);
  con.ClrScr();
  con.TextColor(LIGHTGRAY);
  At(con, 28, 12, "Scanning your system....");
  con.Flush();
}

void MainScreen(screen::Console& con) {
  con.SetCursorType(screen::CursorShape::Hidden);
  screen::DrawBackdrop(con);
  screen::DrawBox(con, 7, 73, 5, 20, BLUE);
  screen::TitleBar(con, BANNER);
  con.TextBackground(BLUE);
  con.TextColor(WHITE);
  At(con, 10, 7, "Path/filename to a valid PCBOARD.DAT : ");
}

// The prompt for the path of PCBOARD.DAT, until it names something that
// exists.  A candidate longer than the field cannot be shown in it whole, so
// the field then starts empty, as when nothing was found.
void PromptPcboardDat(Board& board, const std::optional<std::string>& candidate, InstallState& st) {
  screen::Console& con = board.con;
  std::array<char, PATH_FIELD_WIDTH + 1> text{};
  if (candidate && candidate->size() <= PATH_FIELD_WIDTH) std::memcpy(text.data(), candidate->data(), candidate->size());
  for (;;) {
    std::int16_t code = screen::EditText(con, 11, 8, PATH_FIELD_WIDTH, text);
    st.pcboard_dat = text.data();
    At(con, 11, 8, std::string(PATH_FIELD_WIDTH, ' '));
    con.GotoXY(11, 8);
    con.TextColor(LIGHTGRAY);
    con.CPuts(st.pcboard_dat);
    bool exists = LocateBoardFile(board.drives, st.relative_from, st.pcboard_dat).found;
    if (!exists) At(con, 12, 9, "PCBOARD.DAT not found!");
    if (code == screen::FIELD_ESCAPE) AbortInstall(con);
    if (exists) break;
  }
  At(con, 12, 9, std::string(22, ' '));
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
    ErrorExit(board.con, failed.format, failed.arg);
  }
  created = true;
}

void SuccessScreen(screen::Console& con) {
  con.TextColor(BLACK);
  con.TextBackground(LIGHTGRAY);
  At(con, 16, 24, "Installation successful!  Press <any key> to exit");
  con.GetCh();
  while (con.KbHit()) con.GetCh();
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

std::string FinalText(const std::string& message) { return "\n" + std::string(BANNER) + "\r\n" + message; }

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

void ErrorExit(screen::Console& con, const char* format, const std::string& arg) {
  EndRun(con, FormatMessage(format, arg));
}

void AbortInstall(screen::Console& con) {
  // Every file of the run is closed by the step that opened it before any
  // prompt, so nothing is open here.
  EndRun(con, "Installation aborted\r\n\n");
}

void ReadPcboardDat(Board& board, InstallState& st) {
  Fail(board, ReadPcboardDatFile(board.drives, st));
  // The board named is the board changed: its DOS paths must lead back to it.
  Located dat = LocateBoardFile(board.drives, st.relative_from, st.pcboard_dat);
  Fail(board, CheckBoardDrive(board.drives, st, dat.host));
  // The node folder that the board's own settings gave, beside the mark.
  if (!st.node_note.empty() && st.node_note.rfind("node folder", 0) == 0) {
    constexpr std::size_t ROOM = 29;  // columns 44 to 72
    std::string shown = st.node_note.substr(0, st.node_note.find(','));
    if (shown.size() > ROOM) shown = shown.substr(shown.find(' ', 5) + 1);
    if (shown.size() > ROOM) shown = "..." + shown.substr(shown.size() - (ROOM - 3));
    board.con.TextBackground(BLUE);
    board.con.TextColor(LIGHTGRAY);
    At(board.con, 44, 9, shown);
  }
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
  screen::Console& con = board.con;
  bool present = false;
  Fail(board, FindCommand(board.drives, st, present));
  if (present) return;

  con.TextBackground(BLUE);
  con.TextColor(LIGHTRED);
  At(con, 40, 12, "No command runs Tavrin!");
  con.TextColor(WHITE);
  At(con, 12, 13, "Do you want Vanstow to setup a command?");
  std::array<char, 2> answer{'Y', '\0'};
  if (screen::EditText(con, 53, 13, 1, answer) == screen::FIELD_ESCAPE) AbortInstall(con);
  if (answer[0] == 'Y' || answer[0] == 'y') {
    At(con, 12, 13, std::string(44, ' '));
    con.TextColor(WHITE);
    At(con, 12, 13, "What command would you like to run Tavrin?");
    std::array<char, COMMAND_NAME_WIDTH + 1> name{'S', 'P', 'L', 'I', 'T'};
    // The board upper-cases what a caller types and compares it exactly:
    // the name is stored in capitals, and one that no caller could type
    // (empty, or with a blank inside) is asked for again.
    std::string command;
    for (;;) {
      con.TextColor(WHITE);
      if (screen::EditText(con, 14, 14, static_cast<int>(COMMAND_NAME_WIDTH), name) == screen::FIELD_ESCAPE)
        AbortInstall(con);
      command = CommandName(name.data());
      if (UsableCommandName(command)) break;
      con.TextColor(LIGHTRED);
      At(con, 12, 15, NAME_MESSAGE);
    }
    At(con, 12, 15, std::string(std::string_view(NAME_MESSAGE).size(), ' '));
    con.TextColor(LIGHTGRAY);
    con.GotoXY(14, 14);
    con.CPuts(command + "        ");
    Fail(board, AppendCommand(board.drives, st, command));
  }
  At(con, 40, 12, std::string(23, ' '));
}

Outcome RunInstaller(screen::Console& con, const InstallEnv& env) {
  Board board{con, env.drives};
  InstallState st;
  // Ctrl+C at any question ends the run as Escape does, without reaching
  // the field; the cursor is hidden as after an edit.
  con.SetInterruptHandler([&con] {
    con.SetCursorType(screen::CursorShape::Hidden);
    AbortInstall(con);
  });
  try {
    if (env.setup_error) ErrorExit(con, "%s", "Error!  " + *env.setup_error + "\r\n\n");
    StartupScreen(con);
    auto candidate = LocatePcboardDat(env);
    SetInstallPaths(env, st);

    MainScreen(con);
    // The path typed at the prompt is taken as DOS takes it, from the
    // current folder; the board's own paths, once PCBOARD.DAT is known, also
    // from the board's node folder and PCBOARD.DAT's.
    st.relative_from = {BoardCurrentFolder(env)};
    PromptPcboardDat(board, candidate, st);
    st.relative_from = RelativeFolders(env, st.pcboard_dat, &st.node_note);

    // The working folders are made once every file of the board has been
    // found (AddDownloadPath), so a run that stops before makes nothing.
    if (int missing = MissingProductFile(board.drives, st.prefix)) ErrorExit(con, ProductFileMessage(missing));
    PkzipSearch pkzip = FindPkzip(env);
    if (!pkzip.found) ErrorExit(con, "%s", PkzipMissingMessage(pkzip));
    // A TAVRIN.PPE path that the command record cannot hold is refused
    // before any of the board's files is touched.
    if (auto failed = PpePathTooLong(st)) ErrorExit(con, failed->format, failed->arg);

    struct Step {
      int row;
      const char* label;
      void (*work)(Board&, InstallState&);
    };
    constexpr std::array<Step, 4> STEPS{{
        {9, "Checking PCBOARD.DAT", ReadPcboardDat},
        {10, "Checking CNAME.@@@", ReadConferenceRecord},
        {11, "Checking DLPATH.LST", AddDownloadPath},
        {12, "Checking CMD.LST", RegisterCommand},
    }};
    for (const Step& step : STEPS) {
      con.TextBackground(BLUE);
      con.TextColor(WHITE);
      At(con, 10, step.row, step.label);
      con.Flush();
      step.work(board, st);
      con.TextBackground(BLUE);
      con.TextColor(LIGHTGREEN);
      At(con, 40, step.row, "OK");
    }

    // All is done: here Ctrl+C is a key like Escape, and leads to the summary.
    con.SetInterruptHandler(nullptr);
    SuccessScreen(con);
    con.TextColor(LIGHTGRAY);
    con.TextBackground(BLACK);
    con.ClrScr();
    std::string text = FinalText(Summary(st));
    con.CPuts(text);
    con.Flush();
    return {0, text};
  } catch (const RunEnded& end) {
    con.SetInterruptHandler(nullptr);
    Outcome outcome = end.outcome;
    outcome.changes = ChangesBeforeStop(st);
    con.CPuts(outcome.changes);
    return outcome;
  }
}

}  // namespace install
