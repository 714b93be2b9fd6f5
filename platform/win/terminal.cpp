// The Windows console as the PC's text screen and keyboard.
//
// The run gets a screen buffer of its own, made active while the screen is
// open; the user's buffer, and what it shows, is left untouched and made
// active again on every way out: the destructor, exit() (through atexit),
// and the console's close, log-off and shut-down events.  Input is raw (no
// line input, no echo, Ctrl+C not processed by the console), key events are
// turned into DOS codes by ConsoleKeyCodes, and the cells go to the buffer
// with WriteConsoleOutputW: the code page 437 table for the glyphs, and the
// PC's colours, which are the console's attribute bits as they stand.  Only
// the rows' spans that changed since the last Present are written.
//
// The sizes follow the terminal's rules: a window of at least 80 x 24, the
// 80 x 25 screen centred in a larger one, rows 1 to 24 on 24 rows (2 to 25
// while the cursor is shown on row 25); a window made smaller during the run
// shows a note until it is large enough again.  Ctrl+C and Ctrl+Break come
// as kInterruptKey: as key events while input is raw, and through the
// console control handler where the console signals them anyway.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/term/consolekeys.h"
#include "platform/term/cp437.h"
#include "platform/term/painter.h"
#include "platform/term/textscreen.h"
#include "platform/win/host.h"

namespace plat {
namespace {

// The visible part of a buffer: its window.
bool WindowOf(HANDLE buffer, int& cols, int& rows) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return false;
  cols = info.srWindow.Right - info.srWindow.Left + 1;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  return true;
}

// Every cell of buffer blank, light grey on black.
void BlankBuffer(HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return;
  const DWORD n = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(buffer, L' ', n, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(buffer, 7, n, COORD{0, 0}, &done);
}

// ---- What the control handler and atexit read: set before they are in place.
HANDLE g_in = INVALID_HANDLE_VALUE;
HANDLE g_user = INVALID_HANDLE_VALUE;    // the buffer we found active
HANDLE g_ours = INVALID_HANDLE_VALUE;    // the run's own buffer
DWORD g_in_mode = 0;
std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_active{false};       // our buffer is the active one

// The user's buffer active again and the input as it was; once.
void GiveBack() {
  if (!g_active.exchange(false)) return;
  BlankBuffer(g_ours);
  SetConsoleActiveScreenBuffer(g_user);
  SetConsoleMode(g_in, g_in_mode);
}

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: {
      // The run ends through its own abort path: a Ctrl+Break key event
      // wakes the wait for a key.
      g_interrupted = true;
      INPUT_RECORD wake{};
      wake.EventType = KEY_EVENT;
      wake.Event.KeyEvent.bKeyDown = TRUE;
      wake.Event.KeyEvent.wRepeatCount = 1;
      wake.Event.KeyEvent.wVirtualKeyCode = VK_CANCEL;
      DWORD written = 0;
      WriteConsoleInputW(g_in, &wake, 1, &written);
      return TRUE;
    }
    default:        // the console is closing, or the session ending
      GiveBack();
      return FALSE;
  }
}

class ConsoleScreen;
ConsoleScreen* g_screen = nullptr;

class ConsoleScreen final : public TextScreen {
 public:
  ~ConsoleScreen() override { Close(); }

  void Present(const Grid& grid, int col, int row, CursorShape shape) override {
    if (g_screen != this) return;
    last_ = grid;
    last_col_ = col;
    last_row_ = row;
    last_shape_ = shape;
    have_last_ = true;
    Paint();
  }

  int ReadKey() override {
    for (;;) {
      if (g_interrupted.exchange(false)) return kInterruptKey;
      if (!keys_.empty()) {
        const int key = keys_.front();
        keys_.pop_front();
        return key;
      }
      if (eof_) return 27;
      Wait(true);
    }
  }

  bool KeyWaiting() override {
    if (keys_.empty() && !g_interrupted && !eof_) Wait(false);
    return !keys_.empty() || g_interrupted || eof_;
  }

  void Bell() override {
    if (g_screen == this) Beep(800, 120);  // the PC speaker's bell, not a sound of the desktop
  }

  void KeepTextAtExit(bool keep) override { keep_text_ = keep; }

  void Close() {
    if (g_screen != this) return;
    g_screen = nullptr;
    GiveBack();
    SetConsoleCtrlHandler(OnControl, FALSE);
    if (keep_text_ && have_last_) WriteText();
    CloseHandle(g_ours);
    g_ours = INVALID_HANDLE_VALUE;
  }

  // The view for a window of cols x rows; everything drawn again.
  void Resize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    view_rows_ = std::min(rows, kScreenRows);
    origin_col_ = std::max(0, (cols - kScreenCols) / 2);
    origin_row_ = std::max(0, (rows - kScreenRows) / 2);
    valid_ = false;
  }

 private:
  void Paint() {
    if (!valid_) Clear();
    if (!Painter::Fits(cols_, rows_)) {
      if (!valid_) ShowTooSmall();
      valid_ = true;
      return;
    }
    const int cur_r = last_row_ - 1, cur_c = last_col_ - 1;
    const bool shown = last_shape_ != CursorShape::Hidden;
    const int first = view_rows_ < kScreenRows && shown && cur_r >= view_rows_ ? kScreenRows - view_rows_ : 0;
    if (first != first_row_) {
      first_row_ = first;
      valid_ = false;
    }
    for (int r = first_row_; r < first_row_ + view_rows_; ++r) {
      const auto& want = last_[static_cast<std::size_t>(r)];
      auto& have = shown_[static_cast<std::size_t>(r)];
      int from = 0, to = kScreenCols - 1;
      if (valid_) {
        while (from < kScreenCols && want[static_cast<std::size_t>(from)] == have[static_cast<std::size_t>(from)]) ++from;
        if (from == kScreenCols) continue;
        while (want[static_cast<std::size_t>(to)] == have[static_cast<std::size_t>(to)]) --to;
      }
      std::vector<CHAR_INFO> cells;
      for (int c = from; c <= to; ++c) {
        const Cell& cell = want[static_cast<std::size_t>(c)];
        CHAR_INFO ci{};
        ci.Char.UnicodeChar = static_cast<WCHAR>(cell.ch == 0 ? U' ' : Cp437ToUnicode(cell.ch));
        ci.Attributes = static_cast<WORD>((cell.fg & 15) | ((cell.bg & 7) << 4));
        cells.push_back(ci);
      }
      const int y = origin_row_ + r - first_row_;
      SMALL_RECT area{static_cast<SHORT>(origin_col_ + from), static_cast<SHORT>(y),
                      static_cast<SHORT>(origin_col_ + to), static_cast<SHORT>(y)};
      WriteConsoleOutputW(g_ours, cells.data(), COORD{static_cast<SHORT>(to - from + 1), 1}, COORD{0, 0}, &area);
      for (int c = from; c <= to; ++c) have[static_cast<std::size_t>(c)] = want[static_cast<std::size_t>(c)];
    }
    valid_ = true;

    const bool on_view = cur_r >= first_row_ && cur_r < first_row_ + view_rows_ && cur_c >= 0 && cur_c < kScreenCols;
    if (shown && on_view)
      SetConsoleCursorPosition(g_ours, COORD{static_cast<SHORT>(origin_col_ + cur_c),
                                             static_cast<SHORT>(origin_row_ + cur_r - first_row_)});
    CONSOLE_CURSOR_INFO cursor{};
    cursor.dwSize = 15;  // the PC's underline, a few lines of the cell
    cursor.bVisible = shown && on_view;
    SetConsoleCursorInfo(g_ours, &cursor);
  }

  // Every cell of the window blank, black; what it shows forgotten.
  void Clear() {
    BlankBuffer(g_ours);
    shown_ = Grid{};
    for (auto& row : shown_)
      for (Cell& c : row) c = Cell{' ', 7, 0};
  }

  // In place of the screen, until the window is large enough again.
  void ShowTooSmall() {
    int y = 0;
    for (const std::string& line : WrapWords(TooSmallMessage(cols_, rows_), cols_)) {
      if (y >= rows_) break;
      std::wstring text(line.begin(), line.end());
      DWORD done = 0;
      WriteConsoleOutputCharacterW(g_ours, text.c_str(), static_cast<DWORD>(text.size()),
                                   COORD{0, static_cast<SHORT>(y++)}, &done);
    }
    CONSOLE_CURSOR_INFO cursor{15, FALSE};
    SetConsoleCursorInfo(g_ours, &cursor);
  }

  // Waits for input (unless block is false: then only what is there) and
  // takes it in.
  void Wait(bool block) {
    if (!block) {
      DWORD waiting = 0;
      if (!GetNumberOfConsoleInputEvents(g_in, &waiting)) {
        eof_ = true;
        return;
      }
      if (waiting == 0) {
        Sleep(10);  // a short rest for a program that polls
        return;
      }
    }
    INPUT_RECORD records[64];
    DWORD n = 0;
    if (!ReadConsoleInputW(g_in, records, 64, &n)) {
      eof_ = true;
      return;
    }
    for (DWORD i = 0; i < n; ++i) {
      const INPUT_RECORD& rec = records[i];
      if (rec.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& k = rec.Event.KeyEvent;
        ConsoleKeyEvent e;
        e.key_down = k.bKeyDown != FALSE;
        e.repeat = k.wRepeatCount;
        e.virtual_key = k.wVirtualKeyCode;
        e.scan = k.wVirtualScanCode;
        e.ch = static_cast<char16_t>(k.uChar.UnicodeChar);
        e.control = k.dwControlKeyState;
        for (int code : ConsoleKeyCodes(e)) {
          if (code == kInterruptKey) {
            g_interrupted = true;
          } else {
            keys_.push_back(code);
          }
        }
      } else if (rec.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        int cols = 0, rows = 0;
        if (WindowOf(g_ours, cols, rows) && (cols != cols_ || rows != rows_)) {
          Resize(cols, rows);
          if (have_last_) Paint();
        }
      }
    }
  }

  // The last grid's characters as lines in the user's buffer, up to the
  // last row that is not blank, each without its trailing blanks.
  void WriteText() {
    auto blank = [](const Cell& c) { return c.ch == ' ' || c.ch == 0 || c.ch == 255; };
    int last = kScreenRows - 1;
    while (last >= 0 && std::all_of(last_[static_cast<std::size_t>(last)].begin(),
                                    last_[static_cast<std::size_t>(last)].end(), blank))
      --last;
    std::wstring text;
    for (std::size_t r = 0; r <= static_cast<std::size_t>(last); ++r) {
      std::size_t end = kScreenCols;
      while (end > 0 && blank(last_[r][end - 1])) --end;
      for (std::size_t c = 0; c < end; ++c) text += static_cast<wchar_t>(Cp437ToUnicode(last_[r][c].ch));
      text += L"\r\n";
    }
    DWORD done = 0;
    WriteConsoleW(g_user, text.c_str(), static_cast<DWORD>(text.size()), &done, nullptr);
  }

  int cols_ = kScreenCols, rows_ = kScreenRows;
  int origin_col_ = 0, origin_row_ = 0;
  int view_rows_ = kScreenRows;
  int first_row_ = 0;
  Grid shown_{};
  bool valid_ = false;
  std::deque<int> keys_;
  bool eof_ = false;
  bool keep_text_ = false;
  Grid last_{};
  int last_col_ = 1, last_row_ = 1;
  CursorShape last_shape_ = CursorShape::Hidden;
  bool have_last_ = false;
};

void CloseAtExit() {
  if (g_screen != nullptr) g_screen->Close();
}

}  // namespace

std::unique_ptr<TextScreen> OpenTerminalScreen(std::string& error) {
  if (g_screen != nullptr) {
    error = "the terminal screen is open already";
    return nullptr;
  }
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD in_mode = 0, out_mode = 0;
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &in_mode) ||
      !GetConsoleMode(out, &out_mode)) {
    error = "this program draws a full screen and needs a terminal: standard input and output "
            "are not one";
    return nullptr;
  }
  int cols = 0, rows = 0;
  if (!WindowOf(out, cols, rows)) {
    error = "cannot read the size of the console window";
    return nullptr;
  }
  if (!Painter::Fits(cols, rows)) {
    error = TooSmallMessage(cols, rows);
    return nullptr;
  }

  HANDLE ours = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (ours == INVALID_HANDLE_VALUE) {
    error = "cannot make a screen buffer for the console: " + std::string(std::strerror(win::LastErrno()));
    return nullptr;
  }
  // The buffer as large as the window, so that it has nothing to scroll.
  SetConsoleScreenBufferSize(ours, COORD{static_cast<SHORT>(cols), static_cast<SHORT>(rows)});
  SMALL_RECT whole{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
  SetConsoleWindowInfo(ours, TRUE, &whole);
  WindowOf(ours, cols, rows);

  g_in = in;
  g_user = out;
  g_ours = ours;
  g_in_mode = in_mode;
  g_interrupted = false;

  auto screen = std::make_unique<ConsoleScreen>();
  screen->Resize(cols, rows);
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    std::atexit(CloseAtExit);
    at_exit_registered = true;
  }
  g_screen = screen.get();
  SetConsoleCtrlHandler(OnControl, TRUE);
  if (!SetConsoleMode(in, ENABLE_WINDOW_INPUT) || !SetConsoleActiveScreenBuffer(ours)) {
    error = "cannot put the console in raw mode: " + std::string(std::strerror(win::LastErrno()));
    SetConsoleMode(in, in_mode);
    SetConsoleCtrlHandler(OnControl, FALSE);
    g_screen = nullptr;
    CloseHandle(ours);
    g_ours = INVALID_HANDLE_VALUE;
    return nullptr;
  }
  g_active = true;
  return screen;
}

int TerminalColumns() {
  int cols = 0, rows = 0;
  return WindowOf(GetStdHandle(STD_OUTPUT_HANDLE), cols, rows) ? cols : 0;
}

}  // namespace plat
