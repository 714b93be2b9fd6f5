// Code page 437, the PC's character set, as glyphs a terminal can show: the
// Unicode character of each of the 256 bytes (the graphic glyphs of the text
// screen for 0-31 and 127 too, which iconv would turn into control codes),
// and a plain ASCII look-alike for terminals outside a UTF-8 locale.
#pragma once

#include <optional>
#include <string>

namespace plat {

// The glyph of byte b on the text screen.  Byte 0 shows as a blank.
char32_t Cp437ToUnicode(unsigned char b);

// An ASCII character (32-126) that looks like byte b: box lines become
// '-', '|', '=' and '+', the shades ':', '%' and '#', accented letters their
// base letter.
char Cp437ToAscii(unsigned char b);

// The byte 128-255 whose glyph is u, if there is one: the way a letter typed
// on a UTF-8 terminal (an e with an accent) comes back as its DOS code.
std::optional<unsigned char> UnicodeToCp437High(char32_t u);

// The UTF-8 bytes of u (a character of the Basic Multilingual Plane, as every
// glyph of the table is).
std::string Utf8(char32_t u);

}  // namespace plat
