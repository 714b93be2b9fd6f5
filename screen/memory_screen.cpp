/*
 * Keeps the last Present's grid and cursor as the current screen and, at each ReadKey, stores a
 * copy of that state before handing out a pending interrupt, the next scripted byte, or Esc once
 * the script has run out. The free functions turn a grid into UTF-8 rows of text, or into colour
 * letters through a legend.
 */
#include "screen/memory_screen.h"

#include <algorithm>

#include "platform/term/cp437.h"

namespace screen {

void MemoryScreen::Present(const plat::Grid& grid, int col, int row, plat::CursorShape shape) {
  shown_ = grid;
  col_ = col;
  row_ = row;
  shape_ = shape;
  ++presents_;
}

int MemoryScreen::ReadKey() {
  reads_.push_back({col_, row_, shape_});
  screens_.push_back(shown_);
  // Interrupt() stores the script length at its call, so it fires once next_ reaches that index,
  // before the byte there: after Feed("ab") it stores 2 and fires on the third read.
  if (!interrupts_.empty() && interrupts_.front() <= next_) {
    interrupts_.erase(interrupts_.begin());
    return plat::kInterruptKey;
  }
  // The cast keeps bytes above 127 as 128..255 rather than negative values.
  if (next_ < keys_.size()) return static_cast<unsigned char>(keys_[next_++]);
  ran_out_ = true;
  return 27;
}

std::string RowText(const plat::Grid& grid, int row, int from, int to) {
  std::string line;
  // A row outside 1..kScreenRows gives an empty string; the columns are clamped to 1..kScreenCols,
  // so from greater than to also gives an empty string.
  if (row < 1 || row > plat::kScreenRows) return line;
  for (int c = std::max(from, 1); c <= std::min(to, plat::kScreenCols); ++c)
    line += plat::Utf8(plat::Cp437ToUnicode(
        grid[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)].ch));
  return line;
}

std::vector<std::string> GridText(const plat::Grid& grid) {
  std::vector<std::string> lines;
  for (int r = 1; r <= plat::kScreenRows; ++r) lines.push_back(RowText(grid, r));
  return lines;
}

std::vector<std::string> GridColours(const plat::Grid& grid,
                                     const std::map<std::pair<int, int>, char>& legend) {
  std::vector<std::string> lines;
  for (const auto& row : grid) {
    std::string line;
    for (const plat::Cell& cell : row) {
      auto it = legend.find({cell.fg, cell.bg});
      line += it == legend.end() ? '?' : it->second;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace screen
