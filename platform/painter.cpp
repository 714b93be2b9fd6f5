/*
 * Paint walks the grid cell by cell against shown_, the copy of what the terminal was last sent,
 * and emits only cells that differ. It sends a cursor move only when the terminal's cursor is not
 * already on the cell, and an attribute string only when the rendition in force differs. at_row_,
 * at_col_, attr_ and the cursor shape carry the terminal's state from one Paint to the next.
 * Invalidate drops all of that, so the next Paint resends every cell.
 */
#include "platform/painter.h"

#include <algorithm>

namespace plat {

// Only the low three bits are used, so bright and dim colours share a number: PC 1 (blue) gives 4,
// and PC 12 (bright red) gives 12 & 7 = 4, which gives 1.
int PcToAnsiColour(int pc) {
  // PC: black blue green cyan red magenta brown grey.
  // ANSI: black red green yellow blue magenta cyan white.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc & 7];
}

void Painter::Invalidate() {
  valid_ = false;
  at_row_ = at_col_ = -1;
  attr_ = -1;
  shape_known_ = false;
}

std::string Painter::Paint(const Grid& grid, int col, int row, CursorShape shape) {
  std::string out;
  // This starts true only when the previous Paint left the cursor hidden, so no second hide code
  // is sent.
  bool cursor_hidden = shape_known_ && shape_ == CursorShape::Hidden;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const auto ur = static_cast<std::size_t>(r), uc = static_cast<std::size_t>(c);
      const Cell& cell = grid[ur][uc];
      auto& shown = shown_[ur][uc];
      if (valid_ && shown == cell) continue;
      shown = cell;
      // shown is updated before this skip, so the avoided cell counts as shown and is not looked
      // at again on every Paint.
      if (codes_.avoid_last_cell && r == kScreenRows - 1 && c == kScreenCols - 1) continue;
      if (!cursor_hidden) {  // no cursor flitting over the screen while it is drawn
        out += codes_.cursor_hidden;
        cursor_hidden = true;
      }
      if (r != at_row_ || c != at_col_) out += codes_.move(r, c);
      // bg is masked to 0-7 and fg to 0-15, so the index is at most 7*16+15 = 127, inside attr; bg
      // 1 and fg 14 give 30.
      int attr = (cell.bg & 7) * 16 + (cell.fg & 15);
      if (attr != attr_) out += codes_.attr[static_cast<std::size_t>(attr)];
      attr_ = attr;
      out += codes_.glyph[cell.ch];
      at_row_ = r;
      at_col_ = c + 1;
      // Past the last column the cursor's place is unknown, which forces a move before the next
      // cell.
      if (at_col_ == kScreenCols) at_row_ = at_col_ = -1;  // the terminal's margin rules differ
    }
  }
  valid_ = true;

  if (shape == CursorShape::Hidden) {
    if (!cursor_hidden) out += codes_.cursor_hidden;
  } else {
    // The 1-based position is clamped and then made 0-based: row 0 gives 0, and col 200 gives
    // kScreenCols - 1.
    int r = std::clamp(row, 1, kScreenRows) - 1;
    int c = std::clamp(col, 1, kScreenCols) - 1;
    if (r != at_row_ || c != at_col_) out += codes_.move(r, c);
    at_row_ = r;
    at_col_ = c;
    // The underline is sent again when this Paint hid the cursor, or when no shape has been sent
    // yet.
    if (cursor_hidden || !shape_known_) out += codes_.cursor_underline;
  }
  shape_known_ = true;
  shape_ = shape;
  return out;
}

}  // namespace plat
