#include "install/screenface.h"

#include <array>
#include <cstring>
#include <string_view>

#include "install/cmdlist.h"
#include "install/run.h"
#include "install/state.h"
#include "screen/field.h"
#include "screen/frame.h"

namespace install {
namespace {

using enum screen::Colour;

// The prompt's field is 60 columns wide, and it edits a buffer of 60
// characters and the terminator: a typed path has at most 60 characters.
constexpr int kPathFieldWidth = 60;

// Below the command name's field while the name is one no caller could run.
constexpr const char* kNameMessage = "A command needs a name without blanks!";

// The removal's findings stand in the box from row 14, at most this many
// rows of at most this many columns, above its question on row 19.
constexpr int kFindingsRow = 14;
constexpr std::size_t kFindingsRows = 4;
constexpr std::size_t kFindingsWidth = 60;
constexpr const char* kRemoveQuestion = "Remove Tavrin from this board? (Y/N)";

void At(screen::Console& con, int x, int y, std::string_view text) {
  con.GotoXY(x, y);
  con.CPuts(text);
}

}  // namespace

void ScreenFace::OnInterrupt(std::function<void()> handler) {
  if (!handler) {
    con_.SetInterruptHandler(nullptr);
    return;
  }
  // The cursor is hidden as after an edit.
  con_.SetInterruptHandler([this, handler] {
    con_.SetCursorType(screen::CursorShape::Hidden);
    handler();
  });
}

void ScreenFace::Scanning() {
  con_.TextBackground(BLACK);
  con_.SetCursorType(screen::CursorShape::Hidden);
  con_.ClrScr();
  con_.TextColor(LIGHTGRAY);
  At(con_, 28, 12, "Scanning your system....");
  con_.Flush();
}

void ScreenFace::MainScreen() {
  con_.SetCursorType(screen::CursorShape::Hidden);
  screen::DrawBackdrop(con_);
  screen::DrawBox(con_, 7, 73, 5, 20, BLUE);
  screen::TitleBar(con_, kBanner);
  con_.TextBackground(BLUE);
  con_.TextColor(WHITE);
  At(con_, 10, 7, "Path/filename to a valid PCBOARD.DAT : ");
}

// The prompt for the path of PCBOARD.DAT, until it names something that
// exists.  A candidate longer than the field cannot be shown in it whole, so
// the field then starts empty, as when nothing was found.
std::string ScreenFace::AskPcboardDat(const std::optional<std::string>& candidate,
                                      const std::function<bool(const std::string&)>& exists) {
  std::array<char, kPathFieldWidth + 1> text{};
  if (candidate && candidate->size() <= kPathFieldWidth) std::memcpy(text.data(), candidate->data(), candidate->size());
  std::string path;
  for (;;) {
    std::int16_t code = screen::EditText(con_, 11, 8, kPathFieldWidth, text);
    path = text.data();
    At(con_, 11, 8, std::string(kPathFieldWidth, ' '));
    con_.GotoXY(11, 8);
    con_.TextColor(LIGHTGRAY);
    con_.CPuts(path);
    bool found = exists(path);
    if (!found) At(con_, 12, 9, "PCBOARD.DAT not found!");
    if (code == screen::FIELD_ESCAPE) AbortRun(*this);
    if (found) break;
  }
  At(con_, 12, 9, std::string(22, ' '));
  return path;
}

void ScreenFace::StepStarted(int row, const char* label) {
  con_.TextBackground(BLUE);
  con_.TextColor(WHITE);
  At(con_, 10, row, label);
  con_.Flush();
}

void ScreenFace::StepDone(int row, const char*) {
  con_.TextBackground(BLUE);
  con_.TextColor(LIGHTGREEN);
  At(con_, 40, row, "OK");
}

void ScreenFace::StepNote(int row, const std::string& note) {
  // Columns 44 to 72, what the box holds beside the mark.
  constexpr std::size_t kRoom = 29;
  std::string shown = note;
  if (shown.size() > kRoom) shown = "..." + shown.substr(shown.size() - (kRoom - 3));
  con_.TextBackground(BLUE);
  con_.TextColor(LIGHTGRAY);
  At(con_, 44, row, shown);
}

std::optional<std::string> ScreenFace::AskCommand() {
  con_.TextBackground(BLUE);
  con_.TextColor(LIGHTRED);
  At(con_, 40, 12, "No command runs Tavrin!");
  con_.TextColor(WHITE);
  At(con_, 12, 13, "Do you want Vanstow to setup a command?");
  std::array<char, 2> answer{'Y', '\0'};
  if (screen::EditText(con_, 53, 13, 1, answer) == screen::FIELD_ESCAPE) AbortRun(*this);
  if (answer[0] != 'Y' && answer[0] != 'y') return std::nullopt;
  At(con_, 12, 13, std::string(44, ' '));
  con_.TextColor(WHITE);
  At(con_, 12, 13, "What command would you like to run Tavrin?");
  std::array<char, kCommandNameWidth + 1> name{'S', 'P', 'L', 'I', 'T'};
  // The board upper-cases what a caller types and compares it exactly:
  // the name is stored in capitals, and one that no caller could type
  // (empty, or with a blank inside) is asked for again.
  std::string command;
  for (;;) {
    con_.TextColor(WHITE);
    if (screen::EditText(con_, 14, 14, static_cast<int>(kCommandNameWidth), name) == screen::FIELD_ESCAPE)
      AbortRun(*this);
    command = CommandName(name.data());
    if (UsableCommandName(command)) break;
    con_.TextColor(LIGHTRED);
    At(con_, 12, 15, kNameMessage);
  }
  At(con_, 12, 15, std::string(std::string_view(kNameMessage).size(), ' '));
  con_.TextColor(LIGHTGRAY);
  con_.GotoXY(14, 14);
  con_.CPuts(command + "        ");
  return command;
}

void ScreenFace::CommandSettled() { At(con_, 40, 12, std::string(23, ' ')); }

// The findings below the step list, then the question, answered in a field
// of one character that starts with "N": only a typed Y removes anything.
bool ScreenFace::AskRemoval(const std::vector<std::string>& findings) {
  con_.TextBackground(BLUE);
  con_.TextColor(LIGHTGRAY);
  for (std::size_t i = 0; i < findings.size() && i < kFindingsRows; ++i) {
    std::string line = findings[i];
    if (i + 1 == kFindingsRows && findings.size() > kFindingsRows)
      line = "  ... and " + std::to_string(findings.size() - i) + " more";
    if (line.size() > kFindingsWidth) line = line.substr(0, kFindingsWidth - 3) + "...";
    At(con_, 12, kFindingsRow + static_cast<int>(i), line);
  }
  con_.TextColor(WHITE);
  At(con_, 12, 19, kRemoveQuestion);
  std::array<char, 2> answer{'N', '\0'};
  if (screen::EditText(con_, 50, 19, 1, answer) == screen::FIELD_ESCAPE) AbortRun(*this);
  return answer[0] == 'Y' || answer[0] == 'y';
}

void ScreenFace::Succeeded(const char* success) {
  con_.TextColor(BLACK);
  con_.TextBackground(LIGHTGRAY);
  At(con_, 16, 24, std::string(success) + "  Press <any key> to exit");
  con_.GetCh();
  while (con_.KbHit()) con_.GetCh();
}

void ScreenFace::ShowEnd(const std::string& final_text) {
  con_.TextBackground(BLACK);
  con_.TextColor(LIGHTGRAY);
  con_.ClrScr();
  con_.GotoXY(1, 1);
  con_.CPuts(final_text);
  con_.Flush();
}

void ScreenFace::ShowChanges(const std::string& changes) { con_.CPuts(changes); }

}  // namespace install
