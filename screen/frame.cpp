#include "screen/frame.h"

#include <string>

namespace screen {
namespace {

constexpr char kShade = '\xB0';
constexpr char kVertical = '\xB3';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kHorizontal = '\xC4';
constexpr char kBottomRight = '\xD9';
constexpr char kTopLeft = '\xDA';

}  // namespace

void DrawBackdrop(Console& con) {
  con.TextColor(LIGHTRED);
  con.TextBackground(BLUE);
  con.GotoXY(1, 2);
  const std::string line(80, kShade);
  for (int i = 0; i < 22; ++i) con.CPrintf("%s\r", line.c_str());
}

// A box without an interior, or one whose frame or shadow would leave the
// screen or reach its bottom-right cell (where a write scrolls the whole
// screen), is refused: nothing is drawn and the console is left as it was.
void DrawBox(Console& con, int left, int right, int top, int bottom, Colour colour) {
  if (left < 1 || top < 1 || right < left + 2 || bottom < top + 2) return;
  if (right > 79 || bottom > 24 || (right == 79 && bottom == 24)) return;

  con.Window(left + 1, top + 1, right - 1, bottom - 1);
  con.TextBackground(colour);
  con.ClrScr();

  con.Window(1, 1, 80, 25);
  con.TextBackground(colour);
  con.TextColor(WHITE);
  const std::string edge(static_cast<std::size_t>(right - left - 1), kHorizontal);
  con.GotoXY(left, top);
  con.CPrintf("%c%s%c", kTopLeft, edge.c_str(), kTopRight);
  for (int r = top + 1; r < bottom; ++r) {
    con.GotoXY(left, r);
    con.CPrintf("%c", kVertical);
    con.GotoXY(right, r);
    con.CPrintf("%c", kVertical);
  }
  con.GotoXY(left, bottom);
  con.CPrintf("%c%s%c", kBottomLeft, edge.c_str(), kBottomRight);

  con.TextColor(DARKGRAY);
  con.TextBackground(BLACK);
  con.GotoXY(left + 1, bottom + 1);
  con.CPrintf("%s", std::string(static_cast<std::size_t>(right - left + 1), kShade).c_str());
  for (int r = top + 1; r <= bottom + 1; ++r) {
    con.GotoXY(right + 1, r);
    con.CPrintf("%c", kShade);
  }
}

// A title of 80 characters or more is cut to its first 79, so that it, like
// every other title, fills row 1 alone and leaves the cursor on (1, 2).
void TitleBar(Console& con, std::string_view text) {
  if (text.size() > 79) text = text.substr(0, 79);
  const int n = static_cast<int>(text.size());
  const int s = 40 - n / 2;
  con.GotoXY(1, 1);
  con.TextColor(BLACK);
  con.TextBackground(LIGHTGRAY);
  con.CPuts(std::string(static_cast<std::size_t>(s - 1), ' '));
  con.CPuts(text);
  con.CPuts(std::string(static_cast<std::size_t>(81 - s - n), ' '));
}

}  // namespace screen
