// One-line field editors: a field of fixed width on one row, a small set of
// editing keys, and an exit code telling which key ended the edit.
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

// The shared pieces of the editors, over the field's working cells.
void PaintTextField(Console& con, int x, int y, std::span<unsigned char> cells);
void PaintDigitField(Console& con, int x, int y, std::span<const unsigned char> cells);
void PackTextField(std::span<unsigned char> cells, std::span<char> text);
void PackDigitField(std::span<unsigned char> cells, std::int16_t& value);
int DigitCount(int value, int width);

}  // namespace screen
