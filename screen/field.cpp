/*
 * Edits a one-row field held in a working array of cells, where EMPTY_CELL marks an unused cell,
 * text cells hold characters and number cells hold digit values 0 to 9. The initial contents are
 * placed right-aligned. RunEdit then reads keys through Console::GetCh, edits the cells and
 * repaints after every key until LeavingKey gives a nonzero exit code. After that, the first
 * unbroken run of non-empty cells is right-aligned and packed back into the caller's text or
 * number.
 */
#include "screen/field.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace screen {
namespace {

// Caps the working storage at one screen row.
constexpr int kMaxCells = plat::kScreenCols;
// The largest value a 16-bit signed integer can hold.
constexpr std::int16_t kLargest = 32767;

enum class Kind { Text, TextF2, Number };

// How many of width cells from (x, y) fit on that row of the window; 0 when
// (x, y) lies outside it.
int CellsThatFit(const Console& con, int x, int y, int width) {
  const int win_width = con.win_right() - con.win_left() + 1;
  const int win_height = con.win_bottom() - con.win_top() + 1;
  // x and y are 1-based within the window; in an 80-wide window, x 75 with width 10 gives 6 cells.
  if (x < 1 || y < 1 || x > win_width || y > win_height || width < 1) return 0;
  return std::min(width, win_width - x + 1);
}

// Digit cells hold values 0 to 9, so EMPTY_CELL (255) and any other value above 9 count as empty.
bool IsDigitCell(unsigned char c) { return c <= 9; }

// Steps 1 to 3 of packing: the first unbroken run of non-empty cells,
// right-aligned; its length.
template <typename IsEmpty>
std::size_t RightAlignRun(std::span<unsigned char> cells, IsEmpty is_empty) {
  const std::size_t n = cells.size();
  // f finds the first non-empty cell and e the end of its run, and cells after a later gap are
  // dropped; [E,a,b,E,c] gives f 1, e 3, r 2 and becomes [E,E,E,a,b].
  std::size_t f = 0;
  while (f < n && is_empty(cells[f])) ++f;
  std::size_t e = f;
  while (e < n && !is_empty(cells[e])) ++e;
  const std::size_t r = e - f;
  std::memmove(cells.data() + (n - r), cells.data() + f, r);  // overlapping: memmove
  std::fill(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(n - r), EMPTY_CELL);
  return r;
}

void DeleteCell(std::span<unsigned char> cells, std::size_t p) {
  std::copy(cells.begin() + static_cast<std::ptrdiff_t>(p) + 1, cells.end(),
            cells.begin() + static_cast<std::ptrdiff_t>(p));
  cells.back() = EMPTY_CELL;
}

// The exit code of a leaving key, or 0 for a key that edits or does nothing.
std::int16_t LeavingKey(int key, int scan_code, Kind kind) {
  // Tab and Enter both accept the field.
  if (key == 9 || key == 13) return FIELD_ACCEPT;
  if (key == 27) return FIELD_ESCAPE;
  // An extended key arrives as 0, and its scan code chooses the exit code.
  if (key != 0) return 0;
  switch (scan_code) {
    case 72: return FIELD_UP;
    case 80: return FIELD_DOWN;
    case 15: return FIELD_BACKTAB;
    case 17: return FIELD_ALT_W;
    case 79: return FIELD_END;
    case 73: return FIELD_PGUP;
    case 59: return FIELD_F1;
    case 81: return FIELD_PGDN;
    // F2 leaves only the TextF2 kind; elsewhere it matches no editing key and does nothing.
    case 60: return kind == Kind::TextF2 ? FIELD_F2 : 0;
    default: return 0;
  }
}

// The edit loop shared by the three editors (steps 4 to 8): cells hold the
// initial contents; on return they hold the packed result.
std::int16_t RunEdit(Console& con, int x, int y, std::span<unsigned char> cells, Kind kind,
                     std::span<char> text, std::int16_t* value) {
  const std::size_t n = cells.size();
  const bool digits = kind == Kind::Number;
  auto paint = [&] {
    if (digits) PaintDigitField(con, x, y, cells);
    else PaintTextField(con, x, y, cells);
  };
  auto typable = [&](int key) { return digits ? key >= '0' && key <= '9' : key >= 32 && key <= 126; };

  paint();
  con.GotoXY(x, y);
  std::size_t p = 0;
  bool insert = true;
  bool first = true;
  std::int16_t code = 0;
  for (;;) {
    const int key = con.GetCh();
    // A 0 key is followed by a second read that gives the scan code; -1 marks an ordinary key.
    const int scan_code = key == 0 ? con.GetCh() : -1;
    // Only a typed key as the very first key clears the initial contents; a movement key first
    // keeps them for editing.
    if (first && typable(key)) std::fill(cells.begin(), cells.end(), EMPTY_CELL);
    first = false;
    if ((code = LeavingKey(key, scan_code, kind)) != 0) break;
    if (typable(key)) {
      if (insert)
        std::copy_backward(cells.begin() + static_cast<std::ptrdiff_t>(p), cells.end() - 1, cells.end());
      cells[p] = static_cast<unsigned char>(digits ? key - '0' : key);
      // The cursor stays on the last cell, so later keys keep replacing or inserting there.
      if (p < n - 1) ++p;
    } else if (key == 8) {
      // Backspace moves left and then deletes; at p 0 it deletes the cell under the cursor.
      if (p > 0) --p;
      DeleteCell(cells, p);
    } else if (key == 0 && scan_code == 75) {
      if (p > 0) --p;
    } else if (key == 0 && scan_code == 77) {
      if (p < n - 1) ++p;
    } else if (key == 0 && scan_code == 83) {
      DeleteCell(cells, p);
    } else if (key == 0 && scan_code == 82) {
      insert = !insert;
    }
    paint();
    con.GotoXY(x + static_cast<int>(p), y);
  }
  // Packing happens for every exit code, Escape included.
  if (digits) PackDigitField(cells, *value);
  else PackTextField(cells, text);
  paint();
  con.SetCursorType(CursorShape::Hidden);
  return code;
}

std::int16_t EditTextKind(Console& con, int x, int y, int width, std::span<char> text, Kind kind) {
  // strnlen stops at the buffer's end, so a buffer without a NUL is read as full length.
  const std::size_t length = text.empty() ? 0 : strnlen(text.data(), text.size());
  int n = text.empty() ? 0 : CellsThatFit(con, x, y, width);
  // One byte is kept for the NUL; a 6-byte buffer with width 10 gives 5 cells.
  n = std::min(n, static_cast<int>(std::min<std::size_t>(text.size() - (text.empty() ? 0 : 1), kMaxCells)));
  if (n < 1) {
    if (!text.empty() && length == text.size()) text.back() = '\0';
    con.SetCursorType(CursorShape::Hidden);
    return FIELD_ESCAPE;
  }
  con.SetCursorType(CursorShape::Underline);
  std::array<unsigned char, kMaxCells> storage;
  std::span<unsigned char> cells(storage.data(), static_cast<std::size_t>(n));
  std::fill(cells.begin(), cells.end(), EMPTY_CELL);
  const std::size_t l = std::min(length, cells.size());  // longer: its first n characters
  // The text is right-aligned; "ab" in 5 cells gives [E,E,E,a,b].
  for (std::size_t i = 0; i < l; ++i) cells[cells.size() - l + i] = static_cast<unsigned char>(text[i]);
  return RunEdit(con, x, y, cells, kind, text, nullptr);
}

}  // namespace

std::int16_t EditText(Console& con, int x, int y, int width, std::span<char> text) {
  return EditTextKind(con, x, y, width, text, Kind::Text);
}

std::int16_t EditTextF2(Console& con, int x, int y, int width, std::span<char> text) {
  return EditTextKind(con, x, y, width, text, Kind::TextF2);
}

std::int16_t EditNumber(Console& con, int x, int y, int width, std::int16_t& value) {
  const int n = CellsThatFit(con, x, y, width);
  if (n < 1) {
    con.SetCursorType(CursorShape::Hidden);
    return FIELD_ESCAPE;
  }
  con.SetCursorType(CursorShape::Underline);
  std::array<unsigned char, kMaxCells> storage;
  std::span<unsigned char> cells(storage.data(), static_cast<std::size_t>(n));
  std::fill(cells.begin(), cells.end(), EMPTY_CELL);
  // A value wider than the field is clamped to all nines.  A 16-bit value
  // has at most 5 digits, so no power below passes 10000.
  const int d = DigitCount(value, n);
  int v = value;
  int limit = 1;  // 10 to the d
  for (int i = 0; i < d; ++i) limit *= 10;
  // With n 3 and value 1234, d is 3 and limit 1000, so v becomes 999.
  if (d > 0 && v >= limit) v = limit - 1;
  // Digits fill the last d cells, most significant first, using power 10^(n-1-i); with n 5 and v
  // 42, i 3 gives 4 and i 4 gives 2.
  for (int i = n - d; i < n; ++i) {
    int power = 1;
    for (int k = n - 1 - i; k > 0; --k) power *= 10;
    const int digit = v / power;
    cells[static_cast<std::size_t>(i)] = static_cast<unsigned char>(digit);
    v -= digit * power;
  }
  return RunEdit(con, x, y, cells, Kind::Number, {}, &value);
}

void PaintTextField(Console& con, int x, int y, std::span<unsigned char> cells) {
  const int n = CellsThatFit(con, x, y, static_cast<int>(std::min<std::size_t>(cells.size(), kMaxCells)));
  if (n < 1) return;
  con.GotoXY(x, y);
  std::string shown;
  for (int i = 0; i < n; ++i) {
    unsigned char& c = cells[static_cast<std::size_t>(i)];
    // A newline cell is turned into an empty one in the working cells themselves, not only on
    // screen.
    if (c == '\n') c = EMPTY_CELL;
    shown += c == EMPTY_CELL ? '_' : static_cast<char>(c);
  }
  con.CPuts(shown);
}

void PaintDigitField(Console& con, int x, int y, std::span<const unsigned char> cells) {
  const int n = CellsThatFit(con, x, y, static_cast<int>(std::min<std::size_t>(cells.size(), kMaxCells)));
  if (n < 1) return;
  con.GotoXY(x, y);
  std::string shown;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = cells[static_cast<std::size_t>(i)];
    shown += IsDigitCell(c) ? static_cast<char>('0' + c) : '_';
  }
  con.CPuts(shown);
}

void PackTextField(std::span<unsigned char> cells, std::span<char> text) {
  const std::size_t r = RightAlignRun(cells, [](unsigned char c) { return c == EMPTY_CELL; });
  if (text.empty()) return;
  // The run starts at cells.size() - r, and at most text.size() - 1 characters are copied so the
  // NUL fits.
  const std::size_t kept = std::min(r, text.size() - 1);
  const unsigned char* run = cells.data() + (cells.size() - r);
  for (std::size_t i = 0; i < kept; ++i) text[i] = static_cast<char>(run[i]);
  text[kept] = '\0';
}

void PackDigitField(std::span<unsigned char> cells, std::int16_t& value) {
  const std::size_t r = RightAlignRun(cells, [](unsigned char c) { return !IsDigitCell(c); });
  long v = 0;
  for (std::size_t i = cells.size() - r; i < cells.size(); ++i) {
    v = v * 10 + cells[i];
    // Summing stops once the value passes 32767; for 40000 the sums are 4, 40, 400, 4000, 40000,
    // and then it breaks.
    if (v > kLargest) break;
  }
  if (v > kLargest) {  // too big for 16 bits: store, and show, the largest
    v = kLargest;
    std::fill(cells.begin(), cells.end(), EMPTY_CELL);
    long rest = v;
    // The cells are rewritten right-aligned with the digits of 32767, so the field shows the value
    // stored.
    for (std::size_t i = cells.size(); i-- > 0 && rest > 0; rest /= 10)
      cells[i] = static_cast<unsigned char>(rest % 10);
  }
  value = static_cast<std::int16_t>(v);
}

int DigitCount(int value, int width) {
  // A value of zero or less gives 0 digits, so the field starts out empty.
  if (value <= 0 || width <= 0) return 0;
  int digits = 0;
  for (; value > 0; value /= 10) ++digits;
  return std::min(digits, width);
}

}  // namespace screen
