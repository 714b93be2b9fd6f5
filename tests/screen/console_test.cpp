// The console's rules: windows, cursor moves, and the wrap,
// scroll, CR, LF, backspace and bell rules of formatted output.
#include "screen/console.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screen/field.h"
#include "screen/memory_screen.h"
#include "table.h"

namespace screen {
namespace {

// The whole screen in '.', but for its bottom-right cell (a write there
// would scroll the screen).
void Dots(Console& con) {
  con.GotoXY(1, 1);
  // Writing a row's 80th character wraps at once to column 1 of the next row, so the '\r' leaves
  // the cursor there. Row 25 gets 79 dots so nothing scrolls.
  for (int row = 1; row < 25; ++row) con.CPuts(std::string(80, '.') + "\r");
  con.CPuts(std::string(79, '.'));
}

// True when every cell outside the rectangle still holds what Dots wrote; cell (80, 25) was never
// written, so it stays a blank.
bool OutsideUntouched(const Console& con, int left, int top, int right, int bottom) {
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      if (x >= left && x <= right && y >= top && y <= bottom) continue;
      const char want = (x == 80 && y == 25) ? ' ' : '.';
      if (con.At(x, y).ch != want) return false;
    }
  return true;
}

struct OutputCase {
  const char* name;
  int x, y;  // where the output starts, in the 5 x 3 window (11, 3)-(15, 5)
  std::string text;
  std::vector<std::string> rows;  // the window afterwards
  int end_x, end_y;
  int bells = 0;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

// In "scrolls three times", each LF keeps the column, so 1, 2 and 3 step down diagonally. The LFs
// after 3 and after 4 each scroll, and writing 5 in column 5 of the last row wraps and scrolls a
// third time. Only 4 and 5 remain, with the cursor at (1, 3).
const OutputCase kOutput[] = {
    {"plain", 1, 1, "abc", {"abc  ", "     ", "     "}, 4, 1},
    {"wrap", 4, 1, "abcd", {"   ab", "cd   ", "     "}, 3, 2},
    {"row end wraps at once", 1, 1, "abcde", {"abcde", "     ", "     "}, 1, 2},
    {"wrap on last row scrolls", 1, 3, "abcdefg", {"     ", "abcde", "fg   "}, 3, 3},
    {"lf keeps the column", 3, 1, "a\nb", {"  a  ", "   b ", "     "}, 5, 2},
    {"cr to the left column", 3, 2, "ab\rc", {"     ", "c ab ", "     "}, 2, 2},
    {"cr lf", 3, 2, "ab\r\ncd", {"     ", "  ab ", "cd   "}, 3, 3},
    {"lf on last row scrolls", 2, 3, "x\ny", {"     ", " x   ", "  y  "}, 4, 3},
    {"backspace stops at the left", 2, 1, "\b\b\bz", {"z    ", "     ", "     "}, 2, 1},
    {"backspace then overwrite", 1, 1, "ab\bc", {"ac   ", "     ", "     "}, 3, 1},
    {"bell is heard, not written", 1, 1, "a\ab", {"ab   ", "     ", "     "}, 3, 1, 1},
    {"scrolls three times", 1, 1, "1\n2\n3\n4\n5", {"   4 ", "    5", "     "}, 1, 3},
};

class ConsoleOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(ConsoleOutput, FollowsTheRules) {
  const OutputCase& c = GetParam();
  MemoryScreen screen;
  Console con(screen);
  Dots(con);
  con.Window(11, 3, 15, 5);
  // The whole screen is dotted before the window is set, so any write escaping the window shows up
  // outside it.
  con.ClrScr();
  con.GotoXY(c.x, c.y);
  con.CPuts(c.text);
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(RowText(con.grid(), 3 + r, 11, 15), c.rows[static_cast<std::size_t>(r)]) << "window row " << r + 1;
  EXPECT_EQ(con.WhereX(), c.end_x);
  EXPECT_EQ(con.WhereY(), c.end_y);
  EXPECT_EQ(screen.bells(), c.bells);
  EXPECT_TRUE(OutsideUntouched(con, 11, 3, 15, 5));
  // The grid and what the screen shows must match right after output, with no separate step to
  // show it.
  EXPECT_EQ(screen.shown(), con.grid()) << "output goes straight to the screen";
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleOutput, testing::ValuesIn(kOutput), RowName<OutputCase>);

struct WindowCase {
  const char* name;
  int left, top, right, bottom;
  bool taken;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

const WindowCase kWindows[] = {
    {"full screen", 1, 1, 80, 25, true},
    {"small", 11, 3, 15, 5, true},
    {"one cell", 5, 5, 5, 5, true},
    {"left of the screen", 0, 1, 10, 10, false},
    {"above the screen", 1, 0, 10, 10, false},
    {"right of the screen", 1, 1, 81, 25, false},
    {"below the screen", 1, 1, 80, 26, false},
    {"right before left", 10, 5, 9, 6, false},
    {"bottom above top", 10, 5, 12, 4, false},
};

class ConsoleWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(ConsoleWindow, TakenOrIgnored) {
  const WindowCase& c = GetParam();
  MemoryScreen screen;
  Console con(screen);
  // A known earlier window and cursor, so a refused Window can be seen to leave both alone. A
  // taken one homes the cursor to (1, 1), which on the screen is its left and top.
  con.Window(2, 2, 20, 10);
  con.GotoXY(3, 4);
  con.Window(c.left, c.top, c.right, c.bottom);
  if (c.taken) {
    EXPECT_EQ((std::vector{con.win_left(), con.win_top(), con.win_right(), con.win_bottom()}),
              (std::vector{c.left, c.top, c.right, c.bottom}));
    EXPECT_EQ(con.WhereX(), 1);
    EXPECT_EQ(con.WhereY(), 1);
    EXPECT_EQ(con.ScreenX(), c.left);
    EXPECT_EQ(con.ScreenY(), c.top);
  } else {
    EXPECT_EQ((std::vector{con.win_left(), con.win_top(), con.win_right(), con.win_bottom()}),
              (std::vector{2, 2, 20, 10}));
    EXPECT_EQ(con.WhereX(), 3);
    EXPECT_EQ(con.WhereY(), 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleWindow, testing::ValuesIn(kWindows), RowName<WindowCase>);

TEST(Console, GotoXYOutsideTheWindowIsIgnored) {
  MemoryScreen screen;
  Console con(screen);
  con.Window(2, 2, 20, 10);  // 19 x 9
  struct {
    int x, y;
    bool taken;
  } const moves[] = {{1, 1, true}, {19, 9, true}, {0, 1, false}, {20, 1, false},
                     {1, 10, false}, {-1, -1, false}, {1, 0, false}, {7, 3, true}};
  int x = 1, y = 1;
  for (const auto& m : moves) {
    con.GotoXY(m.x, m.y);
    if (m.taken) x = m.x, y = m.y;
    EXPECT_EQ(con.WhereX(), x) << m.x << "," << m.y;
    EXPECT_EQ(con.WhereY(), y) << m.x << "," << m.y;
  }
  EXPECT_EQ(con.ScreenX(), 8);
  EXPECT_EQ(con.ScreenY(), 4);
}

TEST(Console, ClrScrFillsTheWindowInTheCurrentColours) {
  MemoryScreen screen;
  Console con(screen);
  Dots(con);
  con.Window(11, 3, 15, 5);
  con.TextColor(screen::LIGHTRED);
  con.TextBackground(screen::BLUE);
  con.GotoXY(3, 2);
  con.ClrScr();
  EXPECT_TRUE(OutsideUntouched(con, 11, 3, 15, 5));
  for (int y = 3; y <= 5; ++y)
    for (int x = 11; x <= 15; ++x) EXPECT_EQ(con.At(x, y), (Cell{' ', 12, 1}));
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 1);
}

TEST(Console, WritesInTheCurrentColours) {
  MemoryScreen screen;
  Console con(screen);
  con.TextColor(screen::YELLOW);
  con.TextBackground(screen::RED);
  con.CPrintf("%s=%d%c", "n", 42, '!');
  EXPECT_EQ(RowText(con.grid(), 1, 1, 5), "n=42!");
  EXPECT_EQ(con.At(1, 1), (Cell{'n', 14, 4}));
  EXPECT_EQ(con.At(6, 1), (Cell{' ', 7, 0})) << "a fresh screen is light grey on black";
  con.TextColor(static_cast<screen::Colour>(0x1F));  // blink bit and more: dropped
  con.TextBackground(screen::LIGHTBLUE);
  // 0x1F reads back as 15.
  EXPECT_EQ(con.text_color(), 15);
  EXPECT_EQ(con.text_background(), 1);
  EXPECT_EQ(con.At(0, 1), Cell{}) << "off the screen: a blank";
  EXPECT_EQ(con.At(81, 26), Cell{});
}

TEST(Console, LongFormattedOutput) {
  MemoryScreen screen;
  Console con(screen);
  con.CPrintf("%s", std::string(300, 'x').c_str());
  // The 300 x's wrap through three full rows of 80, leaving 60 on row 4, so the cursor ends at
  // (61, 4).
  EXPECT_EQ(con.WhereX(), 300 % 80 + 1);
  EXPECT_EQ(con.WhereY(), 300 / 80 + 1);
}

TEST(Console, GetChShowsTheScreenAndCursorFirst) {
  MemoryScreen screen("a");
  Console con(screen);
  con.GotoXY(7, 3);
  con.SetCursorType(CursorShape::Hidden);
  // GetCh passes the cursor's place and shape to the screen before it reads.
  EXPECT_EQ(con.GetCh(), 'a');
  EXPECT_EQ(screen.cursor_col(), 7);
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_shape(), CursorShape::Hidden);
  EXPECT_FALSE(con.KbHit());
  EXPECT_FALSE(screen.ran_out());
  EXPECT_EQ(con.GetCh(), 27) << "the end of the script is Esc";
  EXPECT_TRUE(screen.ran_out());
}

// Ctrl+C goes to the interrupt handler and never reaches a field as a key.
TEST(Console, CtrlCCallsTheInterruptHandler) {
  struct Stop {};
  MemoryScreen out("AB");
  out.Interrupt();
  // The keys queue up as A, B, Ctrl+C, then C.
  out.Feed("C");
  Console con(out);
  int calls = 0;
  con.SetInterruptHandler([&] {
    ++calls;
    throw Stop{};
  });
  std::array<char, 9> text{'X'};
  // A and B are typed, then Ctrl+C runs the handler, whose throw leaves EditText before anything
  // is stored in text.
  EXPECT_THROW(EditText(con, 1, 1, 8, text), Stop);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(std::string(text.data()), "X") << "the edit was cut short: nothing written back";
  EXPECT_EQ(out.keys_left(), 1u) << "C is still to read";

  // Without a handler (or when it returns) Ctrl+C reads as Esc.
  MemoryScreen plain("AB");
  plain.Interrupt();
  plain.Feed("C");
  Console con2(plain);
  EXPECT_TRUE(con2.KbHit());
  // With no handler the edit ends as an escape after A and B. Text holds them, as checked next.
  EXPECT_EQ(EditText(con2, 1, 1, 8, text), FIELD_ESCAPE);
  EXPECT_EQ(std::string(text.data()), "AB");
  con2.SetInterruptHandler([&] { ++calls; });
  plain.Interrupt();
  // This Ctrl+C is queued after C. Its handler returns, so it reads as Esc (27) and the count
  // reaches 2. ran_out stays false because that 27 came from Ctrl+C, not from the end of the
  // script.
  EXPECT_EQ(con2.GetCh(), 'C');
  EXPECT_EQ(con2.GetCh(), 27);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(plain.ran_out());
}

}  // namespace
}  // namespace screen
