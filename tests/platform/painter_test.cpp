// The terminal's output half without a terminal: the glyph tables, the
// colour order, and that only the cells that changed are sent.
#include "platform/painter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace plat {
namespace {

// Readable stand-ins for the terminal's strings.
PaintCodes TestCodes() {
  PaintCodes codes;
  codes.move = [](int row, int col) { return "<" + std::to_string(row) + "," + std::to_string(col) + ">"; };
  for (int i = 0; i < 128; ++i)
    codes.attr[static_cast<std::size_t>(i)] = "{" + std::to_string(i % 16) + "/" + std::to_string(i / 16) + "}";
  for (int b = 0; b < 256; ++b)
    codes.glyph[static_cast<std::size_t>(b)] = std::string(1, Cp437ToAscii(static_cast<unsigned char>(b)));
  codes.cursor_hidden = "[hide]";
  codes.cursor_underline = "[show]";
  return codes;
}

TEST(Painter, SendsOnlyWhatChanged) {
  Painter painter(TestCodes());
  Grid grid{};
  std::string first = painter.Paint(grid, 1, 1, CursorShape::Hidden);
  EXPECT_EQ(first.substr(0, 18), "[hide]<0,0>{7/0}  ");
  // 2000 blanks, and a move at the start of each further row.
  EXPECT_EQ(first.size(), 16 + 2000 + 9 * std::string("<1,0>").size() + 15 * std::string("<10,0>").size());

  EXPECT_EQ(painter.Paint(grid, 1, 1, CursorShape::Hidden), "") << "nothing changed";

  grid[4][9] = {'X', 15, 1};
  grid[4][10] = {'Y', 15, 1};
  EXPECT_EQ(painter.Paint(grid, 1, 1, CursorShape::Hidden), "<4,9>{15/1}XY");

  grid[4][11] = {'Z', 15, 1};
  EXPECT_EQ(painter.Paint(grid, 13, 5, CursorShape::Underline), "Z[show]")
      << "no move where the last write left the terminal's cursor";
  EXPECT_EQ(painter.Paint(grid, 20, 6, CursorShape::Underline), "<5,19>") << "a move only";

  grid[0][0] = {0xB0, 8, 0};
  EXPECT_EQ(painter.Paint(grid, 20, 6, CursorShape::Underline), "[hide]<0,0>{8/0}:<5,19>[show]")
      << "hidden while the screen is drawn";
  EXPECT_EQ(painter.Paint(grid, 20, 6, CursorShape::Hidden), "[hide]");

  painter.Invalidate();
  Painter fresh(TestCodes());
  EXPECT_EQ(painter.Paint(grid, 20, 6, CursorShape::Hidden), fresh.Paint(grid, 20, 6, CursorShape::Hidden))
      << "everything again";
}

TEST(Painter, LeavesTheLastCellAloneWhereItWouldScroll) {
  PaintCodes codes = TestCodes();
  codes.avoid_last_cell = true;
  Painter painter(codes);
  Grid grid{};
  painter.Paint(grid, 1, 1, CursorShape::Hidden);
  grid[24][79].ch = 'Q';
  grid[24][78].ch = 'P';
  EXPECT_EQ(painter.Paint(grid, 1, 1, CursorShape::Hidden), "<24,78>P");
}

TEST(Painter, PcColoursInAnsiOrder) {
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 0, 4, 2, 6, 1, 5, 3, 7};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(PcToAnsiColour(pc), ansi[pc]) << pc;
}

TEST(Cp437, Glyphs) {
  struct {
    unsigned char byte;
    char32_t glyph;
    char ascii;
  } const cases[] = {
      {0x00, U' ', ' '},       {0x01, U'\u263A', '@'}, {0x0A, U'\u25D9', '#'}, {0x1B, U'\u2190', '<'},
      {'A', U'A', 'A'},        {'~', U'~', '~'},       {0x7F, U'\u2302', '^'}, {0x80, U'\u00C7', 'C'},
      {0x82, U'\u00E9', 'e'},  {0xB0, U'\u2591', ':'}, {0xB1, U'\u2592', '%'}, {0xB2, U'\u2593', '#'},
      {0xB3, U'\u2502', '|'},  {0xBF, U'\u2510', '+'}, {0xC0, U'\u2514', '+'}, {0xC4, U'\u2500', '-'},
      {0xCD, U'\u2550', '='},  {0xD9, U'\u2518', '+'}, {0xDA, U'\u250C', '+'}, {0xDB, U'\u2588', '#'},
      {0xE1, U'\u00DF', 'B'},  {0xFE, U'\u25A0', '#'}, {0xFF, U'\u00A0', ' '},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
    EXPECT_EQ(Cp437ToAscii(c.byte), c.ascii) << int(c.byte);
  }
  for (int b = 0; b < 256; ++b) {
    char a = Cp437ToAscii(static_cast<unsigned char>(b));
    EXPECT_TRUE(a >= 32 && a <= 126) << b;
  }
  for (int b = 128; b < 256; ++b)
    EXPECT_EQ(UnicodeToCp437High(Cp437ToUnicode(static_cast<unsigned char>(b))), b) << "one glyph, one byte";
  EXPECT_FALSE(UnicodeToCp437High(U'A').has_value());
}

}  // namespace
}  // namespace plat
