// One-line field editors: a field of fixed width on one row, a small set of
// editing keys, and an exit code telling which key ended the edit.
//
// Where a caller breaks the editors' guarantees, nothing is read or written
// out of bounds, and this is what happens:
// - A field that runs past the right edge of the window (past column 80 on
//   the full screen) is cut to the cells that fit on its row.
// - A text buffer shorter than width + 1 bytes narrows the field to
//   text.size() - 1 cells, so that the result always fits with its NUL.
// - An initial text longer than the field is cut to its first width
//   characters; an initial text without a NUL in the buffer ends at the
//   buffer's end.
// - A field with no cells left (width 0 or less, a position outside the
//   window, a buffer of 1 byte or none) is refused: no key is read, nothing
//   is drawn, the value is left as it was (a text buffer is NUL-terminated
//   within its size if it was not), the cursor is hidden as after any edit,
//   and the exit code is FIELD_ESCAPE: nothing was accepted.
// - EditNumber with an initial value of more digits than the field clamps
//   it to the largest the field shows (all nines).
// - A typed number above 32767 (fields of 5 cells or more) is clamped to
//   32767, and the field then shows 32767, the value stored.
// The working storage is a fixed array of 80 cells on the stack: no field
// is wider than a row, and nothing can fail to be obtained.
#pragma once

#include <cstdint>
#include <span>

#include "screen/console.h"

namespace screen {

inline constexpr std::int16_t FIELD_PGDN = 1;
inline constexpr std::int16_t FIELD_PGUP = 2;
inline constexpr std::int16_t FIELD_ACCEPT = 3;
inline constexpr std::int16_t FIELD_BACKTAB = 4;
inline constexpr std::int16_t FIELD_ESCAPE = 5;
inline constexpr std::int16_t FIELD_ALT_W = 6;
inline constexpr std::int16_t FIELD_END = 7;
inline constexpr std::int16_t FIELD_F1 = 8;
inline constexpr std::int16_t FIELD_DOWN = 9;
inline constexpr std::int16_t FIELD_UP = 10;
inline constexpr std::int16_t FIELD_F2 = 11;

inline constexpr unsigned char EMPTY_CELL = 255;

// Edits the NUL-terminated text in the caller's buffer in a field of width
// cells at (x, y) of the window, and writes the result back into it (always
// NUL-terminated and within text.size()) whatever the exit code.
std::int16_t EditText(Console& con, int x, int y, int width, std::span<char> text);
// As EditText, and F2 leaves with FIELD_F2.
std::int16_t EditTextF2(Console& con, int x, int y, int width, std::span<char> text);
// Edits value as a field of decimal digits.
std::int16_t EditNumber(Console& con, int x, int y, int width, std::int16_t& value);

// The shared pieces of the editors, over the field's working cells (the
// width is cells.size()).  The painters draw only the cells that fit on the
// row of the window, and nothing when (x, y) lies outside it.
void PaintTextField(Console& con, int x, int y, std::span<unsigned char> cells);
// A digit cell above 9 is shown, and packed, as an empty one.
void PaintDigitField(Console& con, int x, int y, std::span<const unsigned char> cells);
// Stores the run in text, cut to text.size() - 1 characters if it must be;
// an empty text span receives nothing.
void PackTextField(std::span<unsigned char> cells, std::span<char> text);
void PackDigitField(std::span<unsigned char> cells, std::int16_t& value);
int DigitCount(int value, int width);

}  // namespace screen
