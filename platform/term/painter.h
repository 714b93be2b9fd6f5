// The output half of the terminal: turns the grid it is handed into the
// bytes that bring the terminal from what it last showed to the new grid,
// sending only the cells that changed.  The strings it uses come ready made
// in PaintCodes (from terminfo for the real terminal, by hand in tests), so
// the painter itself touches no terminal.
//
// The terminal may be larger than the 80 x 25 screen, or one row short of
// it.  A larger one shows the screen centred (the caller clears the rest
// once); on 24 rows the view is rows 1 to 24, and rows 2 to 25 while the
// cursor is shown on row 25.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/term/textscreen.h"

namespace plat {

struct PaintCodes {
  // Puts the terminal's cursor on (row, col), both from 0.
  std::function<std::string(int row, int col)> move;
  // Sets the colours fg (0-15) on bg (0-7) in the PC's numbering, at
  // attr[bg * 16 + fg], everything else in the rendition off.
  std::array<std::string, 128> attr;
  // What to send for each code page 437 byte: one glyph, one column wide.
  std::array<std::string, 256> glyph;
  std::string cursor_hidden;
  std::string cursor_underline;
  // Writing the terminal's bottom-right cell would scroll it; when the
  // screen covers that cell, it is left alone.
  bool avoid_last_cell = false;
};

// How a terminal sets colours, as its terminfo entry says.
struct ColourCaps {
  int colours = 0;  // how many; 0 or less: none
  // Foreground and background in the ANSI order (setaf, setab), or in the
  // PC's order (setf, setb); empty when the terminal has none.
  std::function<std::string(int)> setaf, setab, setf, setb;
  std::string sgr0, bold, rev;
};

// The string that sets the PC colours fg (0-15) on bg (0-7).  Terminals
// with 16 colours or more show the bright ones (8-15) as colours of their
// own; those with 8 as bold; those without colours in light on dark, dark
// on light (reverse video) for every background but black, and bold for a
// bright colour on black.
std::string ColourCodes(const ColourCaps& caps, int fg, int bg);

class Painter {
 public:
  explicit Painter(PaintCodes codes, int term_cols = kScreenCols, int term_rows = kScreenRows)
      : codes_(std::move(codes)) {
    SetTerminalSize(term_cols, term_rows);
  }

  // The terminal's size: at least 80 columns and 24 rows (Fits).  Forgets
  // what the terminal shows.
  void SetTerminalSize(int cols, int rows);
  static bool Fits(int cols, int rows) { return cols >= kScreenCols && rows >= kScreenRows - 1; }

  // The bytes that show grid with the cursor on (col, row), 1-based.
  std::string Paint(const Grid& grid, int col, int row, CursorShape shape);
  // Forget what the terminal shows: the next Paint sends every cell.
  void Invalidate();

  // Where the screen's top-left cell (1, 1) is on the terminal, both from
  // 0; the row is -1 while the view shows rows 2 to 25.
  int origin_col() const { return origin_col_; }
  int origin_row() const { return origin_row_ - first_row_; }

 private:
  PaintCodes codes_;
  int term_cols_ = kScreenCols, term_rows_ = kScreenRows;
  int origin_col_ = 0, origin_row_ = 0;  // the terminal's cell of the view's first row
  int view_rows_ = kScreenRows;          // 25, or 24
  int first_row_ = 0;                    // the screen's row (from 0) shown first
  Grid shown_{};
  bool valid_ = false;
  int at_row_ = -1, at_col_ = -1;  // the terminal's cursor, its own cells; -1: not known
  int attr_ = -1;                  // the rendition in force; -1: not known
  bool shape_known_ = false;
  CursorShape shape_ = CursorShape::Hidden;
};

// The note shown in place of the screen on a terminal smaller than 80 x 24.
std::string TooSmallMessage(int cols, int rows);

// text in lines of at most width characters, broken at blanks; a word
// longer than a line is cut.
std::vector<std::string> WrapWords(const std::string& text, int width);

// The ANSI colour number (red 1, blue 4) of a PC colour (blue 1, red 4),
// 0-7; the PC's 8-15 are the bright forms of 0-7.
int PcToAnsiColour(int pc);

}  // namespace plat
