/*
 * Keeps an 80 x 25 grid of cells and a window inside it, stored 0-based, while every public
 * position is 1-based and converted on entry. Output bytes go through PutByte, which writes at the
 * window origin plus the cursor, wraps at the window's right edge and scrolls only the window's
 * rows. Each output call ends with Flush, which hands the grid, the cursor's screen position and
 * the cursor shape to the TextScreen.
 */
#include "screen/console.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace screen {
namespace {

// grid[row][col], both from 0 and known to lie on the screen.
Cell& CellOf(Grid& grid, int row, int col) {
  return grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

}  // namespace

Console::Console(plat::TextScreen& out) : out_(out) {}

void Console::Window(int left, int top, int right, int bottom) {
  // An invalid request returns here and leaves both the window and the cursor unchanged.
  if (left < 1 || top < 1 || right > plat::kScreenCols || bottom > plat::kScreenRows) return;
  if (right < left || bottom < top) return;
  // Converts to 0-based bounds; Window(1, 1, 80, 25) gives 0..79 and 0..24.
  left_ = left - 1;
  top_ = top - 1;
  right_ = right - 1;
  bottom_ = bottom - 1;
  cx_ = cy_ = 0;
}

void Console::ClrScr() {
  // The blank uses the current colours, so the cleared window takes the current background.
  const Cell blank{' ', static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
  for (int r = top_; r <= bottom_; ++r)
    for (int c = left_; c <= right_; ++c) CellOf(grid_, r, c) = blank;
  cx_ = cy_ = 0;
  Flush();
}

void Console::GotoXY(int x, int y) {
  // Positions are checked against the window's size, not the screen's; in a window over columns 10
  // to 20 (11 wide), GotoXY(12, 1) is ignored.
  if (x < 1 || y < 1 || x > right_ - left_ + 1 || y > bottom_ - top_ + 1) return;
  cx_ = x - 1;
  cy_ = y - 1;
}

// Keeps the low four bits; 17 becomes 1.
void Console::TextColor(Colour colour) { fg_ = colour & 15; }

void Console::TextBackground(Colour colour) { bg_ = colour & 7; }

void Console::CPrintf(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  // Returns the full length the output needs, without its NUL, even when the stack buffer is too
  // small.
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) return;
  // Any n below 256 means the whole output fit in the stack buffer.
  if (static_cast<std::size_t>(n) < sizeof small) {
    CPuts(std::string_view(small, static_cast<std::size_t>(n)));
    return;
  }
  std::vector<char> big(static_cast<std::size_t>(n) + 1);
  // The first pass used up the argument list, so it is started again for the second pass into a
  // buffer of n + 1 bytes.
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  CPuts(std::string_view(big.data(), static_cast<std::size_t>(n)));
}

void Console::CPuts(std::string_view text) {
  // Every byte goes through PutByte, and the whole string is shown with a single Flush.
  for (char c : text) PutByte(static_cast<unsigned char>(c));
  Flush();
}

void Console::SetCursorType(CursorShape shape) {
  shape_ = shape;
  Flush();
}

int Console::GetCh() {
  Flush();
  const int key = out_.ReadKey();
  if (key != plat::kInterruptKey) return key;
  if (on_interrupt_) on_interrupt_();
  // Reached only for the interrupt key once the handler returns, or when no handler is set.
  return 27;
}

bool Console::KbHit() {
  Flush();
  return out_.KeyWaiting();
}

void Console::Flush() { out_.Present(grid_, ScreenX(), ScreenY(), shape_); }

const Cell& Console::At(int x, int y) const {
  // A static cell, so the returned reference stays valid for off-screen positions.
  static const Cell kOffScreen{};
  if (x < 1 || y < 1 || x > plat::kScreenCols || y > plat::kScreenRows) return kOffScreen;
  return grid_[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)];
}

int Console::WhereX() const { return cx_ + 1; }

int Console::WhereY() const { return cy_ + 1; }

void Console::PutByte(unsigned char c) {
  switch (c) {
    // Bell, backspace, LF and CR use up the byte without writing a cell; backspace stops at the
    // window's left column and erases nothing.
    case 7:
      out_.Bell();
      return;
    case 8:
      if (cx_ > 0) --cx_;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      cx_ = 0;
      return;
    default:
      break;
  }
  CellOf(grid_, top_ + cy_, left_ + cx_) = {c, static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
  // Past the last column the cursor wraps; in an 80-wide window, a write at cx_ 79 makes cx_ 80,
  // which is more than 79, so it moves to column 0 of the next row, and a write to the window's
  // last cell scrolls it.
  if (++cx_ > right_ - left_) {
    cx_ = 0;
    LineFeed();
  }
}

// One row down; below the window's last row its contents scroll up one row
// and the new last row is blank in the current colours.
void Console::LineFeed() {
  if (cy_ < bottom_ - top_) {
    ++cy_;
    return;
  }
  // Rows are copied top to bottom, so each row is read before it is overwritten.
  for (int r = top_; r < bottom_; ++r)
    for (int c = left_; c <= right_; ++c) CellOf(grid_, r, c) = CellOf(grid_, r + 1, c);
  const Cell blank{' ', static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
  for (int c = left_; c <= right_; ++c) CellOf(grid_, bottom_, c) = blank;
}

}  // namespace screen
