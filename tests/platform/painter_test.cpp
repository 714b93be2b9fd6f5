// The terminal's output half without a terminal: the glyph tables, the
// colour order, and that only the cells that changed are sent.
#include "platform/term/painter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/term/cp437.h"

namespace plat {
namespace {

// Readable stand-ins for the terminal's strings.
PaintCodes TestCodes() {
  // The move renders as "<row,col>" and attribute i as "{fg/bg}" with fg = i % 16 and bg = i / 16;
  // for example, attribute 23 gives "{7/1}". Glyphs use the ASCII fallback, so the output stays
  // readable.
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

  // Foreground 15 on background 1 renders as "{15/1}". Adjacent cells with the same attribute go
  // out under one move and one attribute code.
  grid[4][9] = {'X', 15, 1};
  grid[4][10] = {'Y', 15, 1};
  EXPECT_EQ(painter.Paint(grid, 1, 1, CursorShape::Hidden), "<4,9>{15/1}XY");

  grid[4][11] = {'Z', 15, 1};
  // Paint takes a 1-based column and row. After Y at column 10 the terminal cursor rests at
  // <4,11>, so Z needs no move. The cursor (13,5) maps to <4,12>, which is where the write left
  // it, so only "[show]" follows.
  EXPECT_EQ(painter.Paint(grid, 13, 5, CursorShape::Underline), "Z[show]")
      << "no move where the last write left the terminal's cursor";
  EXPECT_EQ(painter.Paint(grid, 20, 6, CursorShape::Underline), "<5,19>") << "a move only";

  grid[0][0] = {0xB0, 8, 0};
  // 0xB0 falls back to ':' with attribute {8/0}. The cursor is hidden before drawing, moved to
  // (20,6) as <5,19>, and then shown again.
  EXPECT_EQ(painter.Paint(grid, 20, 6, CursorShape::Underline), "[hide]<0,0>{8/0}:<5,19>[show]")
      << "hidden while the screen is drawn";
  EXPECT_EQ(painter.Paint(grid, 20, 6, CursorShape::Hidden), "[hide]");

  // After Invalidate the next paint must match a new painter's first paint.
  painter.Invalidate();
  Painter fresh(TestCodes());
  EXPECT_EQ(painter.Paint(grid, 20, 6, CursorShape::Hidden), fresh.Paint(grid, 20, 6, CursorShape::Hidden))
      << "everything again";
}

TEST(Painter, LeavesTheLastCellAloneWhereItWouldScroll) {
  PaintCodes codes = TestCodes();
  // Writing the terminal's bottom-right cell could scroll it, so Q at [24][79] is skipped and only
  // P is sent.
  codes.avoid_last_cell = true;
  Painter painter(codes);
  Grid grid{};
  painter.Paint(grid, 1, 1, CursorShape::Hidden);
  grid[24][79].ch = 'Q';
  grid[24][78].ch = 'P';
  EXPECT_EQ(painter.Paint(grid, 1, 1, CursorShape::Hidden), "<24,78>P");
}

// A terminal larger than the screen shows it centred; the bottom-right cell
// is left alone only where it is the terminal's own.
TEST(Painter, CentredInALargerTerminal) {
  PaintCodes codes = TestCodes();
  codes.avoid_last_cell = true;
  // A 121 × 41 terminal gives origins (121 − 80) / 2 = 20 and (41 − 25) / 2 = 8, with integer
  // division.
  Painter painter(codes, 121, 41);
  EXPECT_EQ(painter.origin_col(), 20);
  EXPECT_EQ(painter.origin_row(), 8);
  Grid grid{};
  std::string first = painter.Paint(grid, 11, 8, CursorShape::Underline);
  EXPECT_EQ(first.substr(0, 13), "[hide]<8,20>{") << "the screen's first cell at the offset";
  // Grid row 24 lands on terminal row 24 + 8 = 32.
  EXPECT_NE(first.find("<32,20>"), std::string::npos) << "its last row";
  EXPECT_EQ(first.find("<33,"), std::string::npos) << "nothing below it";
  // Cursor (11,8) becomes <7 + 8, 10 + 20> = <15,30>.
  EXPECT_EQ(first.substr(first.size() - 13), "<15,30>[show]") << "the cursor at the offset";
  grid[24][79].ch = 'Q';
  // Grid cell [24][79] sits at <32,99>, well inside the 121 × 41 terminal, so it is written.
  EXPECT_EQ(painter.Paint(grid, 11, 8, CursorShape::Underline), "[hide]<32,99>Q<15,30>[show]")
      << "not the terminal's last cell: written";

  Painter exact(codes, 80, 25);
  exact.Paint(Grid{}, 1, 1, CursorShape::Hidden);
  // At exactly 80 × 25 the same cell is the terminal's last one, and nothing else changed, so
  // nothing is sent.
  EXPECT_EQ(exact.Paint(grid, 1, 1, CursorShape::Hidden), "") << "the terminal's last cell: left alone";
}

// On 24 rows the view is rows 1 to 24, and rows 2 to 25 while the cursor
// is shown on row 25.
TEST(Painter, TwentyFourRowsFollowTheCursor) {
  Painter painter(TestCodes(), 80, 24);
  Grid grid{};
  grid[0][0].ch = 'T';   // row 1
  grid[24][0].ch = 'B';  // row 25
  std::string top = painter.Paint(grid, 1, 25, CursorShape::Hidden);
  EXPECT_NE(top.find("<0,0>{7/0}T"), std::string::npos);
  EXPECT_EQ(top.find('B'), std::string::npos) << "row 25 is out of the view";
  EXPECT_EQ(painter.origin_row(), 0);

  // The cursor is shown on row 25, so the origin becomes −1. Grid row 24 then sits on terminal row
  // 23, and cursor column 5 becomes <23,4>.
  std::string scrolled = painter.Paint(grid, 5, 25, CursorShape::Underline);
  EXPECT_EQ(painter.origin_row(), -1);
  EXPECT_NE(scrolled.find("<23,0>B"), std::string::npos) << "row 25 on the terminal's last row";
  EXPECT_EQ(scrolled.find('T'), std::string::npos) << "row 1 is out of the view";
  EXPECT_TRUE(scrolled.ends_with("<23,4>[show]")) << "the cursor on the terminal's last row";

  // Moving the cursor to row 24 restores origin 0, and rows 1 to 24 are sent again.
  std::string back = painter.Paint(grid, 5, 24, CursorShape::Underline);
  EXPECT_EQ(painter.origin_row(), 0);
  EXPECT_NE(back.find("<0,0>T"), std::string::npos) << "all of rows 1 to 24 again";
  // The expected results show that the screen fits only when the terminal has at least 80 columns
  // and 24 rows.
  EXPECT_TRUE(Painter::Fits(80, 24));
  EXPECT_FALSE(Painter::Fits(79, 24));
  EXPECT_FALSE(Painter::Fits(80, 23));
}

// The colours by what the terminal has, around each boundary of the count.
TEST(Painter, ColourCodes) {
  // Builds capabilities with the given colour count. setaf and setab render as "F"/"B" followed by
  // n, and reset, bold and reverse render as "0", "*" and "R".
  auto caps = [](int colours) {
    ColourCaps c;
    c.colours = colours;
    c.setaf = [](int n) { return "F" + std::to_string(n); };
    c.setab = [](int n) { return "B" + std::to_string(n); };
    c.sgr0 = "0";
    c.bold = "*";
    c.rev = "R";
    return c;
  };
  ColourCaps pc_order = caps(8);
  pc_order.setaf = pc_order.setab = nullptr;
  pc_order.setf = [](int n) { return "f" + std::to_string(n); };
  pc_order.setb = [](int n) { return "b" + std::to_string(n); };
  ColourCaps no_setaf = caps(16);
  no_setaf.setaf = nullptr;
  // With 16 or more colours, PC 12 maps to ANSI 9 and blue to 4. With 8 to 15 colours, a bright
  // foreground becomes bold plus its base colour (12 gives "*F1"). Below 8 colours, or without
  // setaf, only reverse, bold or plain remain.
  struct {
    const char* what;
    ColourCaps caps;
    int fg, bg;
    std::string codes;
  } const cases[] = {
      {"256: light red on blue", caps(256), 12, 1, "0F9B4"},
      {"16: light red on blue", caps(16), 12, 1, "0F9B4"},
      {"16: white on blue", caps(16), 15, 1, "0F15B4"},
      {"16: dark grey on black", caps(16), 8, 0, "0F8B0"},
      {"16: light grey on blue", caps(16), 7, 1, "0F7B4"},
      {"15: light red as bold red", caps(15), 12, 1, "0*F1B4"},
      {"8: light red as bold red", caps(8), 12, 1, "0*F1B4"},
      {"8: black on light grey", caps(8), 0, 7, "0F0B7"},
      {"8 in the PC's order", pc_order, 12, 1, "0*f4b1"},
      {"7: none", caps(7), 15, 1, "0R"},
      {"none: light on blue reversed", caps(-1), 15, 1, "0R"},
      {"none: black on light grey reversed", caps(-1), 0, 7, "0R"},
      {"none: bright on black bold", caps(-1), 15, 0, "0*"},
      {"none: light grey on black plain", caps(-1), 7, 0, "0"},
      {"a count without setaf", no_setaf, 12, 1, "0R"},
  };
  for (const auto& c : cases) EXPECT_EQ(ColourCodes(c.caps, c.fg, c.bg), c.codes) << c.what;
}

TEST(Painter, PcColoursInAnsiOrder) {
  // PC colour bits hold blue in bit 0 and red in bit 2, while ANSI swaps them, and the bright bit
  // is dropped. For example, 12 & 7 = 4 (red) maps to ANSI 1.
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
  // Every byte's ASCII fallback is printable, in the range 32 to 126.
  for (int b = 0; b < 256; ++b) {
    char a = Cp437ToAscii(static_cast<unsigned char>(b));
    EXPECT_TRUE(a >= 32 && a <= 126) << b;
  }
  // The reverse map recovers each high byte from its glyph, while plain ASCII 'A' has no high
  // byte.
  for (int b = 128; b < 256; ++b)
    EXPECT_EQ(UnicodeToCp437High(Cp437ToUnicode(static_cast<unsigned char>(b))), b) << "one glyph, one byte";
  EXPECT_FALSE(UnicodeToCp437High(U'A').has_value());
}

}  // namespace
}  // namespace plat
