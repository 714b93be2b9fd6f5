// The frame of the installer's screen: backdrop, box, title bar.
#include "screen/frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "screen/memory_screen.h"
#include "support/golden_screen.h"
#include "table.h"

namespace screen {
namespace {

TEST(Frame, TheInstallersScreenCellByCell) {
  MemoryScreen screen;
  Console con(screen);
  // Hidden first, so the check at the end shows that no call turned the cursor back on.
  con.SetCursorType(CursorShape::Hidden);

  // The backdrop leaves the cursor at (1, 24) and light red (12) on blue (1) set.
  DrawBackdrop(con);
  EXPECT_EQ((std::pair{con.WhereX(), con.WhereY()}), (std::pair{1, 24}));
  EXPECT_EQ((std::pair{con.text_color(), con.text_background()}), (std::pair{12, 1}));

  // Box from column 7 to 73 and row 5 to 20; its shadow reaches column 74 and row 21, and the
  // shadow's dark grey (8) on black (0) stays set.
  DrawBox(con, 7, 73, 5, 20, screen::BLUE);
  EXPECT_EQ((std::pair{con.WhereX(), con.WhereY()}), (std::pair{75, 21})) << "just past the last shadow cell";
  EXPECT_EQ((std::pair{con.text_color(), con.text_background()}), (std::pair{8, 0}));
  // DrawBox leaves the window set to the whole 80 x 25 screen.
  EXPECT_EQ((std::vector{con.win_left(), con.win_top(), con.win_right(), con.win_bottom()}),
            (std::vector{1, 1, 80, 25}));

  TitleBar(con, "Tavrin Install 1.10");
  EXPECT_EQ((std::pair{con.WhereX(), con.WhereY()}), (std::pair{1, 2}));
  // The title bar leaves black (0) on light grey (7) set and the cursor at the start of row 2.
  EXPECT_EQ((std::pair{con.text_color(), con.text_background()}), (std::pair{0, 7}));

  // SCREEN_GOLDEN_DIR is given by the build; the grid is compared with it cell by cell.
  EXPECT_TRUE(testing_screen::MatchesGolden(con.grid(), SCREEN_GOLDEN_DIR "/frame.golden"));
  // Everything the console drew also reached the screen.
  EXPECT_EQ(screen.shown(), con.grid());
  EXPECT_EQ(screen.cursor_shape(), CursorShape::Hidden);
}

// The comparison itself: one cell off in its character or its colours
// fails, naming the row; a missing file fails.
TEST(GoldenScreen, OneCellOffFailsNamingTheRow) {
  if (std::getenv("TAVRIN_REFRESH_GOLDEN") != nullptr) GTEST_SKIP() << "it would rewrite frame.golden";
  MemoryScreen screen;
  Console con(screen);
  DrawBackdrop(con);
  DrawBox(con, 7, 73, 5, 20, screen::BLUE);
  TitleBar(con, "Tavrin Install 1.10");
  const std::string golden = SCREEN_GOLDEN_DIR "/frame.golden";
  // The unaltered grid must match first; otherwise the failures below would prove nothing.
  ASSERT_TRUE(testing_screen::MatchesGolden(con.grid(), golden));

  struct Case {
    const char* what;
    Cell cell;  // put at column 41 of row 10
    const char* names;
  };
  // Going by these cases, the drawn cell there is a blank in light red on blue. Each case changes
  // one of its three fields, and the message must name characters or colours to match.
  const Case cases[] = {
      {"character", {'x', 12, 1}, "characters of row 10"},
      {"text colour", {' ', 15, 1}, "colours of row 10"},
      {"background", {' ', 12, 0}, "colours of row 10"},
  };
  for (const Case& c : cases) {
    Grid off = con.grid();
    // The grid counts from 0, so [9][40] is row 10, column 41 in the 1-based terms of At.
    off[9][40] = c.cell;
    testing::AssertionResult r = testing_screen::MatchesGolden(off, golden);
    EXPECT_FALSE(r) << c.what;
    EXPECT_NE(std::string(r.message()).find(c.names), std::string::npos) << c.what << ": " << r.message();
  }
  // A missing golden file fails rather than matching.
  EXPECT_FALSE(testing_screen::MatchesGolden(con.grid(), SCREEN_GOLDEN_DIR "/no-such.golden"));
}

TEST(Frame, BoxResetsTheWindowSoTheTitleLandsOnRowOne) {
  MemoryScreen screen;
  Console con(screen);
  // A small window is set first; if DrawBox did not reset it, the title would land inside it.
  con.Window(30, 10, 50, 15);
  DrawBox(con, 7, 73, 5, 20, screen::BLUE);
  TitleBar(con, "T");
  // T alone is centred at column 40, and the whole of row 1 is black on light grey.
  EXPECT_EQ(con.At(40, 1), (Cell{'T', 0, 7}));
  EXPECT_EQ(con.At(1, 1), (Cell{' ', 0, 7}));
  EXPECT_EQ(con.At(80, 1), (Cell{' ', 0, 7}));
}

struct TitleCase {
  const char* name;
  int length;
  int first_column;   // of the text
  int blanks_after;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

// The text is centred within 79 columns with (79 − length) / 2 blanks before it, rounded down, and
// the rest after it. For 20 characters, 29 blanks come before it, so it starts at column 30, and
// 31 blanks follow. For 19, it starts at column 31 with 30 before and 31 after. Longer text is cut
// to 79 characters.
const TitleCase kTitles[] = {
    {"37 characters", 37, 22, 22},
    {"19 characters", 19, 31, 31},
    {"20 characters", 20, 30, 31},
    {"empty", 0, 40, 41},
    {"one character", 1, 40, 40},
    {"79 characters", 79, 1, 1},
    // Past the Part's guarantee: cut to 79 characters, row 1 alone.
    {"85 characters cut to 79", 85, 1, 1},
};

class Title : public testing::TestWithParam<TitleCase> {};

TEST_P(Title, CentredAndFilled) {
  const TitleCase& c = GetParam();
  std::string text;
  // The letters A to Z repeat, so a cut or shifted title shows in the comparison.
  for (int i = 0; i < c.length; ++i) text += static_cast<char>('A' + i % 26);
  MemoryScreen screen;
  Console con(screen);
  DrawBackdrop(con);
  TitleBar(con, text);
  const int shown = std::min(c.length, 79);
  // The expected row: blanks, the shown part of the text, then blanks to the end.
  std::string row = std::string(static_cast<std::size_t>(c.first_column - 1), ' ') +
                    text.substr(0, static_cast<std::size_t>(shown)) +
                    std::string(static_cast<std::size_t>(c.blanks_after), ' ');
  // Checks the table row itself, so an inconsistent row fails here rather than as a mismatch of
  // the screen.
  ASSERT_EQ(row.size(), 80u) << "the case itself";
  EXPECT_EQ(RowText(con.grid(), 1), row);
  for (int x = 1; x <= 80; ++x) {
    EXPECT_EQ(con.At(x, 1).fg, 0);
    EXPECT_EQ(con.At(x, 1).bg, 7);
  }
  // The title bar paints row 1 only and leaves the backdrop below it.
  EXPECT_EQ(con.At(1, 2), (Cell{0xB0, 12, 1})) << "row 2 keeps the backdrop";
  EXPECT_EQ((std::pair{con.WhereX(), con.WhereY()}), (std::pair{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Frame, Title, testing::ValuesIn(kTitles), RowName<TitleCase>);

struct BoxCase {
  const char* name;
  int left, right, top, bottom;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// A box needs at least one cell inside it across and down, and its shadow, one cell right and one
// down, must lie on the screen. (79, 24) is refused because its shadow would take cell (80, 25).
const BoxCase kRefusedBoxes[] = {
    {"no interior across", 10, 11, 5, 20},
    {"no interior down", 10, 30, 5, 6},
    {"left off the screen", 0, 30, 5, 20},
    {"top off the screen", 10, 30, 0, 20},
    {"shadow off the right", 10, 80, 5, 20},
    {"shadow off the bottom", 10, 30, 5, 25},
    {"shadow on the last cell", 10, 79, 5, 24},
};

class RefusedBox : public testing::TestWithParam<BoxCase> {};

TEST_P(RefusedBox, DrawsNothing) {
  const BoxCase& c = GetParam();
  MemoryScreen screen;
  Console con(screen);
  DrawBackdrop(con);
  // A window that is not the whole screen, so the test shows that a refused box also leaves the
  // window alone.
  con.Window(2, 2, 40, 12);
  const Grid before = con.grid();
  DrawBox(con, c.left, c.right, c.top, c.bottom, screen::BLUE);
  EXPECT_EQ(con.grid(), before);
  EXPECT_EQ((std::vector{con.win_left(), con.win_top(), con.win_right(), con.win_bottom()}),
            (std::vector{2, 2, 40, 12}));
  // The backdrop's colours stay set; a refused box changes no state.
  EXPECT_EQ((std::pair{con.text_color(), con.text_background()}), (std::pair{12, 1}));
}

INSTANTIATE_TEST_SUITE_P(Frame, RefusedBox, testing::ValuesIn(kRefusedBoxes), RowName<BoxCase>);

TEST(Frame, BoxAtTheLimits) {
  // The largest box the rules allow: its shadow on column 80 and row 25,
  // not on both; nothing scrolls.
  for (auto [right, bottom] : {std::pair{79, 23}, std::pair{78, 24}}) {
    MemoryScreen screen;
    Console con(screen);
    DrawBox(con, 1, right, 1, bottom, screen::BLUE);
    // Top-left corner at (1, 1) and bottom-right corner at (right, bottom).
    EXPECT_EQ(con.At(1, 1).ch, 0xDA);
    EXPECT_EQ(con.At(right, bottom).ch, 0xD9);
    // The shadow is 0xB0 in dark grey on black, offset by one cell right and one down.
    EXPECT_EQ(con.At(right + 1, bottom + 1), (Cell{0xB0, 8, 0}));
    EXPECT_EQ(con.At(2, bottom + 1), (Cell{0xB0, 8, 0}));
    // Column 1 of the row below the box and the cell right of the top row get no shadow, because
    // the shadow is offset by one cell.
    EXPECT_EQ(con.At(1, bottom + 1), (Cell{' ', 7, 0}));
    EXPECT_EQ(con.At(right + 1, 1), (Cell{' ', 7, 0}));
  }
}

}  // namespace
}  // namespace screen
