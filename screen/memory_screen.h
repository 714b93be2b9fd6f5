// A TextScreen in memory, for tests: keys come from a script of bytes, and
// what was presented can be read back cell by cell or as text, as it stands
// and as it stood at each key read.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/term/textscreen.h"

namespace screen {

class MemoryScreen final : public plat::TextScreen {
 public:
  explicit MemoryScreen(std::string_view keys = {}) : keys_(keys) {}

  void Present(const plat::Grid& grid, int col, int row, plat::CursorShape shape) override;
  // The next byte of the script (or kInterruptKey where Interrupt() put
  // one); once it has run out, 27 (Esc), and ran_out() tells that it did.
  int ReadKey() override;
  bool KeyWaiting() override { return next_ < keys_.size() || !interrupts_.empty(); }
  void Bell() override { ++bells_; }

  // More key bytes at the end of the script.
  void Feed(std::string_view keys) { keys_ += keys; }
  // Ctrl+C at the end of the script.
  void Interrupt() { interrupts_.push_back(keys_.size()); }
  bool ran_out() const { return ran_out_; }
  std::size_t keys_left() const { return keys_.size() - next_; }
  int bells() const { return bells_; }
  int presents() const { return presents_; }
  // What the last Present showed.
  const plat::Grid& shown() const { return shown_; }
  int cursor_col() const { return col_; }
  int cursor_row() const { return row_; }
  plat::CursorShape cursor_shape() const { return shape_; }
  // Where the cursor stood, and how, at each key read.
  struct Read {
    int col, row;
    plat::CursorShape shape;
    friend bool operator==(const Read&, const Read&) = default;
  };
  const std::vector<Read>& reads() const { return reads_; }
  // What was shown at each key read, in order.
  const std::vector<plat::Grid>& screens() const { return screens_; }

 private:
  std::string keys_;
  std::size_t next_ = 0;
  std::vector<std::size_t> interrupts_;  // where in the script, in order
  bool ran_out_ = false;
  int bells_ = 0;
  int presents_ = 0;
  plat::Grid shown_{};
  int col_ = 1, row_ = 1;
  plat::CursorShape shape_ = plat::CursorShape::Underline;
  std::vector<Read> reads_;
  std::vector<plat::Grid> screens_;
};

// The grid's characters as 25 lines of 80 glyphs in UTF-8 (code page 437
// shown as on the screen: 0xB0 as "░", 0xDA as "┌"), for golden screens.
std::vector<std::string> GridText(const plat::Grid& grid);
// The grid's colours as 25 lines of 80 letters, one for each cell's (fg, bg)
// pair as legend names it; '?' for a pair it does not name.
std::vector<std::string> GridColours(const plat::Grid& grid,
                                     const std::map<std::pair<int, int>, char>& legend);
// One row of GridText, columns from..to (1-based, inclusive).
std::string RowText(const plat::Grid& grid, int row, int from = 1, int to = plat::kScreenCols);

}  // namespace screen
