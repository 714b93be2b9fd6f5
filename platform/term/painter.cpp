/*
 * Converts PC colours into terminal codes and paints the 80 x 25 grid onto the terminal a little
 * at a time. Paint compares each cell with shown_, its copy of what was last sent, and sends only
 * the cells that differ. It also tracks the terminal's cursor (at_row_, at_col_) and rendition
 * (attr_), so that moves and colour changes go out only when they are needed. Invalidate sets all
 * of this to unknown, so the next Paint sends everything. SetTerminalSize calls Invalidate because
 * the view's origin may have moved.
 */
#include "platform/term/painter.h"

#include <algorithm>

namespace plat {

int PcToAnsiColour(int pc) {
  // PC: black blue green cyan red magenta brown grey.
  // ANSI: black red green yellow blue magenta cyan white.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // pc & 7 folds the bright colours 8-15 onto their dark forms: blue 1 gives 4, and bright red 12
  // gives 12 & 7 = 4, then 1.
  return kAnsi[pc & 7];
}

std::string ColourCodes(const ColourCaps& caps, int fg, int bg) {
  fg &= 15;
  bg &= 7;
  const bool bright = fg >= 8;
  // Starting with sgr0 clears any bold or reverse left over from the previous cell before the new
  // colours are set.
  std::string s = caps.sgr0;
  if (caps.colours >= 8 && caps.setaf && caps.setab) {
    const bool sixteen = caps.colours >= 16;
    if (bright && !sixteen) s += caps.bold;
    // For example, fg 9 (bright blue) on a 16-colour terminal gives setaf(4 + 8) = setaf(12); on
    // an 8-colour terminal it gives bold and then setaf(4).
    s += caps.setaf(PcToAnsiColour(fg) + (bright && sixteen ? 8 : 0));
    s += caps.setab(PcToAnsiColour(bg));
  } else if (caps.colours >= 8 && caps.setf && caps.setb) {
    // setf and setb count in the PC's own order, 0-7.
    if (bright) s += caps.bold;
    s += caps.setf(fg & 7);
    s += caps.setb(bg);
  } else {
    // Without colours, any background but black becomes reverse video, and bold is added only on
    // black.
    if (bg != 0) s += caps.rev;
    if (bright && bg == 0) s += caps.bold;
  }
  return s;
}

void Painter::SetTerminalSize(int cols, int rows) {
  term_cols_ = cols;
  term_rows_ = rows;
  // A 100 x 30 terminal gives 25 view rows with the origin at column 10, row 2; an 80 x 24
  // terminal gives 24 rows with the origin at 0, 0.
  view_rows_ = std::min(rows, kScreenRows);
  origin_col_ = std::max(0, (cols - kScreenCols) / 2);
  origin_row_ = std::max(0, (rows - kScreenRows) / 2);
  first_row_ = 0;
  Invalidate();
}

void Painter::Invalidate() {
  valid_ = false;
  at_row_ = at_col_ = -1;
  attr_ = -1;
  shape_known_ = false;
}

std::string Painter::Paint(const Grid& grid, int col, int row, CursorShape shape) {
  std::string out;
  const int cur_r = std::clamp(row, 1, kScreenRows) - 1;
  const int cur_c = std::clamp(col, 1, kScreenCols) - 1;
  // A view one row short follows a cursor shown on the last row.
  const int first = view_rows_ < kScreenRows && shape != CursorShape::Hidden && cur_r >= view_rows_
                        ? kScreenRows - view_rows_
                        : 0;
  // A 24-row view with the cursor shown on row 25 has cur_r 24 >= 24, so first is 1. Once the view
  // shifts, shown_ no longer matches the terminal's rows.
  if (first != first_row_) {
    first_row_ = first;
    valid_ = false;  // every row of the view moves
  }
  // This is true only if the previous Paint left the cursor hidden; otherwise the first changed
  // cell sends cursor_hidden.
  bool cursor_hidden = shape_known_ && shape_ == CursorShape::Hidden;
  for (int r = first_row_; r < first_row_ + view_rows_; ++r) {
    const int tr = origin_row_ + r - first_row_;
    for (int c = 0; c < kScreenCols; ++c) {
      const int tc = origin_col_ + c;
      const auto ur = static_cast<std::size_t>(r), uc = static_cast<std::size_t>(c);
      const Cell& cell = grid[ur][uc];
      auto& shown = shown_[ur][uc];
      if (valid_ && shown == cell) continue;
      // shown_ is updated before the bottom-right skip, so a skipped cell is not tried again on
      // every Paint.
      shown = cell;
      if (codes_.avoid_last_cell && tr == term_rows_ - 1 && tc == term_cols_ - 1) continue;
      if (!cursor_hidden) {  // no cursor flitting over the screen while it is drawn
        out += codes_.cursor_hidden;
        cursor_hidden = true;
      }
      if (tr != at_row_ || tc != at_col_) out += codes_.move(tr, tc);
      // Grey on blue gives 1 * 16 + 7 = 23; the masks keep the index below 128.
      int attr = (cell.bg & 7) * 16 + (cell.fg & 15);
      if (attr != attr_) out += codes_.attr[static_cast<std::size_t>(attr)];
      attr_ = attr;
      out += codes_.glyph[cell.ch];
      at_row_ = tr;
      at_col_ = tc + 1;
      // Writing a cell moves the cursor one column right. At the right edge its position is set to
      // unknown, so the next cell gets an explicit move.
      if (at_col_ >= term_cols_) at_row_ = at_col_ = -1;  // the terminal's margin rules differ
    }
  }
  valid_ = true;

  if (shape == CursorShape::Hidden) {
    if (!cursor_hidden) out += codes_.cursor_hidden;
  } else {
    // For example, cur_r 24 with first_row_ 1 and origin row 0 puts the cursor on terminal row 23.
    const int tr = origin_row_ + cur_r - first_row_, tc = origin_col_ + cur_c;
    if (tr != at_row_ || tc != at_col_) out += codes_.move(tr, tc);
    at_row_ = tr;
    at_col_ = tc;
    // Underline is sent again after the cursor was hidden for drawing, and on the first Paint.
    if (cursor_hidden || !shape_known_) out += codes_.cursor_underline;
  }
  shape_known_ = true;
  shape_ = shape;
  return out;
}

std::string TooSmallMessage(int cols, int rows) {
  // The row count asked for is kScreenRows - 1, the same 24 that Fits accepts.
  return "the terminal has " + std::to_string(cols) + " columns and " + std::to_string(rows) +
         " rows; it needs at least " + std::to_string(kScreenCols) + " columns and " +
         std::to_string(kScreenRows - 1) + " rows";
}

// text in lines of at most width characters, broken at blanks; a word
// longer than a line is cut.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> wrapped;
  std::string line;
  std::size_t at = 0;
  // A width of zero or less is treated as 1.
  const auto w = static_cast<std::size_t>(std::max(width, 1));
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    // Skipping past the blank can carry at beyond the text's end, which stops the loop. Two blanks
    // in a row give an empty word, which adds one more blank to the line.
    at = end + 1;
    // With width 3, "ab cdefgh" gives "ab", then "cde", then "fgh" is left as the new line.
    while (word.size() > w) {
      if (!line.empty()) wrapped.push_back(std::move(line));
      line.clear();
      wrapped.push_back(word.substr(0, w));
      word.erase(0, w);
    }
    // The + 1 counts the blank that joins the word to the line.
    if (!line.empty() && line.size() + 1 + word.size() > w) {
      wrapped.push_back(std::move(line));
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) wrapped.push_back(line);
  return wrapped;
}

}  // namespace plat
