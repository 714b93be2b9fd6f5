// The fixed frame of the installer's screen: backdrop, framed box with its
// shadow, and title bar.
#pragma once

#include <string_view>

#include "screen/console.h"

namespace screen {

// Rows 2..23 in the light-shade pattern, light red on blue.
void DrawBackdrop(Console& con);
// A white frame on left..right x top..bottom with an interior in colour and a
// dark grey on black shadow below and to the right.
void DrawBox(Console& con, int left, int right, int top, int bottom, Colour colour);
// text centred on row 1, black on light grey, the rest of the row blank.
void TitleBar(Console& con, std::string_view text);

}  // namespace screen
