// The console of the text-mode screen: a grid of cells, the current window,
// cursor, colours and cursor shape, and the operations the screen kit and the
// installer draw with.  Everything is drawn into the grid; the TextScreen
// behind the console shows it after every output (CPrintf, CPuts, ClrScr:
// output goes straight to the screen, as on the PC) and change of cursor
// shape, before every key read and test, and on Flush().  Cursor moves and
// colour changes show with the next of these.
#pragma once

#include <functional>
#include <string_view>

#include "platform/term/textscreen.h"

namespace screen {

using plat::Cell;
using plat::CursorShape;
using plat::Grid;

// The sixteen colours of the PC's text screen, by the names the screen's
// programs know them by: 0-7 serve as backgrounds, all sixteen as text.
enum Colour : int {
  BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
  DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};

class Console {
 public:
  explicit Console(plat::TextScreen& out);

  // Makes (left, top)-(right, bottom) the window, cursor on its top-left
  // cell; an empty request or one off the 80 x 25 screen is ignored.
  void Window(int left, int top, int right, int bottom);
  // Fills the window with blanks in the current colours; cursor to (1, 1).
  void ClrScr();
  // Cursor to (x, y) of the window; a position outside it is ignored.
  void GotoXY(int x, int y);
  void TextColor(Colour colour);       // 0-15; higher bits are dropped
  void TextBackground(Colour colour);  // 0-7; higher bits are dropped
  // printf-style output at the cursor, with the wrap, scroll, CR, LF,
  // backspace and bell rules of the text screen.
  void CPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The same for bytes taken as they are.
  void CPuts(std::string_view text);
  void SetCursorType(CursorShape shape);
  // Shows the screen, then waits for one key (DOS code; see TextScreen).
  // Ctrl+C never comes back as a key: it calls the interrupt handler, which
  // is meant to end the run; without one, or when it returns, Ctrl+C reads
  // as Esc (27).
  int GetCh();
  // What Ctrl+C does; nullptr for none.
  void SetInterruptHandler(std::function<void()> handler) { on_interrupt_ = std::move(handler); }
  // Shows the screen; is a key waiting to be read?
  bool KbHit();
  // Shows the screen as it stands.
  void Flush();

  // What is on the screen: cell at screen column x, row y (1-based); a
  // blank cell for a position off the screen.
  const Cell& At(int x, int y) const;
  const Grid& grid() const { return grid_; }
  // Cursor relative to the window, and on the screen.
  int WhereX() const;
  int WhereY() const;
  int ScreenX() const { return left_ + cx_ + 1; }
  int ScreenY() const { return top_ + cy_ + 1; }
  CursorShape cursor_shape() const { return shape_; }
  int text_color() const { return fg_; }
  int text_background() const { return bg_; }
  // The window, 1-based screen positions.
  int win_left() const { return left_ + 1; }
  int win_top() const { return top_ + 1; }
  int win_right() const { return right_ + 1; }
  int win_bottom() const { return bottom_ + 1; }

 private:
  void PutByte(unsigned char c);
  void LineFeed();

  plat::TextScreen& out_;
  Grid grid_{};
  int left_ = 0, top_ = 0, right_ = plat::kScreenCols - 1, bottom_ = plat::kScreenRows - 1;  // 0-based
  int cx_ = 0, cy_ = 0;  // cursor, 0-based within the window
  int fg_ = 7, bg_ = 0;
  CursorShape shape_ = CursorShape::Underline;
  std::function<void()> on_interrupt_;
};

}  // namespace screen
