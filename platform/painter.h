// The output half of the terminal: turns the grid it is handed into the
// bytes that bring the terminal from what it last showed to the new grid,
// sending only the cells that changed.  The strings it uses come ready made
// in PaintCodes (from terminfo for the real terminal, by hand in tests), so
// the painter itself touches no terminal.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/textscreen.h"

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
  // Writing the bottom-right cell (80, 25) would scroll the terminal; that
  // cell is then left alone.
  bool avoid_last_cell = false;
};

class Painter {
 public:
  explicit Painter(PaintCodes codes) : codes_(std::move(codes)) {}

  // The bytes that show grid with the cursor on (col, row), 1-based.
  std::string Paint(const Grid& grid, int col, int row, CursorShape shape);
  // Forget what the terminal shows: the next Paint sends every cell.
  void Invalidate();

 private:
  PaintCodes codes_;
  Grid shown_{};
  bool valid_ = false;
  int at_row_ = -1, at_col_ = -1;  // the terminal's cursor; -1: not known
  int attr_ = -1;                  // the rendition in force; -1: not known
  bool shape_known_ = false;
  CursorShape shape_ = CursorShape::Hidden;
};

// The ANSI colour number (red 1, blue 4) of a PC colour (blue 1, red 4),
// 0-7; the PC's 8-15 are the bright forms of 0-7.
int PcToAnsiColour(int pc);

}  // namespace plat
