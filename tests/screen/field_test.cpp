// The field editors as tables of (initial value, keys, result,
// exit code, field on the screen), on the in-memory console.
#include "screen/field.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "screen/memory_screen.h"
#include "table.h"

namespace screen {
namespace {

using namespace std::string_literals;

// Keys as the console gives them: 0 and the scan code for extended keys.
const std::string kUp = "\0\x48"s, kDown = "\0\x50"s, kLeft = "\0\x4b"s, kRight = "\0\x4d"s,
                  kHome = "\0\x47"s, kEnd = "\0\x4f"s, kPgUp = "\0\x49"s, kPgDn = "\0\x51"s,
                  kIns = "\0\x52"s, kDel = "\0\x53"s, kF1 = "\0\x3b"s, kF2 = "\0\x3c"s,
                  kF3 = "\0\x3d"s, kBackTab = "\0\x0f"s, kAltW = "\0\x11"s, kAltX = "\0\x2d"s;
// Plain keys are one byte each, so a case's keys are just the bytes the console hands out in
// order, and an extended key always takes two reads.
const std::string kEnter = "\r", kTab = "\t", kEsc = "\x1b", kBackspace = "\b";

// Repeats a key n times; n of 0 or less gives no keys. Times(3, kRight) is six bytes, three pairs
// of 0 and 0x4d.
std::string Times(int n, const std::string& key) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}

// Picks which editor a row runs; in the table the two differ only in F2, which leaves EditTextF2
// with FIELD_F2 and does nothing in EditText.
enum class Editor { Text, TextF2 };

// One row of the text table. initial is copied into a zeroed 81-byte buffer, so it must stay under
// 81 bytes to end in a NUL; field shows '_' where a cell is empty.
struct TextCase {
  const char* name;
  Editor editor;
  int width;
  std::string initial;
  std::string keys;
  std::string result;
  // The value the editor returns: which key ended the edit.
  std::int16_t code;
  std::string field;  // the field's cells on the screen afterwards
};

// Found by gtest for this type, so a failing row is printed by its name alone rather than as a
// byte dump of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// The text is drawn right-aligned and the cursor starts on cell 0. For example, "insert pushes the
// last off": SPLIT fills cells 3 to 7 of 8, three Rights reach cell 3, and Z inserted there pushes
// T off the end, giving ZSPLI. "gap drops the rest": a, b, Right, c, d leave cells a b _ c d, and
// only the first run, ab, is kept.
const TextCase kTextCases[] = {
    // The Part's edge cases.
    {"enter at once", Editor::Text, 8, "SPLIT", kEnter, "SPLIT", FIELD_ACCEPT, "___SPLIT"},
    {"first key empties", Editor::Text, 8, "SPLIT", "A" + kEnter, "A", FIELD_ACCEPT, "_______A"},
    {"first key empties a full field", Editor::Text, 5, "SPLIT", "xy" + kEnter, "xy", FIELD_ACCEPT, "___xy"},
    {"typed then esc", Editor::Text, 8, "", "AB" + kEsc, "AB", FIELD_ESCAPE, "______AB"},
    {"right then insert", Editor::Text, 8, "SPLIT", kRight + "X" + kEnter, "X", FIELD_ACCEPT, "_______X"},
    {"overwrite", Editor::Text, 8, "SPLIT", Times(3, kRight) + kIns + "Z" + kEnter, "ZPLIT", FIELD_ACCEPT,
     "___ZPLIT"},
    {"insert pushes the last off", Editor::Text, 8, "SPLIT", Times(3, kRight) + "Z" + kEnter, "ZSPLI",
     FIELD_ACCEPT, "___ZSPLI"},
    {"del", Editor::Text, 8, "SPLIT", Times(3, kRight) + kDel + kEnter, "PLIT", FIELD_ACCEPT, "____PLIT"},
    {"backspace", Editor::Text, 8, "SPLIT", Times(4, kRight) + kBackspace + kEnter, "PLIT", FIELD_ACCEPT,
     "____PLIT"},
    {"insert into a full field", Editor::Text, 8, "ABCDEFGH", kRight + "x" + kEnter, "AxBCDEFG", FIELD_ACCEPT,
     "AxBCDEFG"},
    {"backspace on cell 0 deletes it", Editor::Text, 8, "ABCDEFGH", kBackspace + kEnter, "BCDEFGH",
     FIELD_ACCEPT, "_BCDEFGH"},
    {"backspace on an empty cell 0", Editor::Text, 8, "SPLIT", kBackspace + kEnter, "SPLIT", FIELD_ACCEPT,
     "___SPLIT"},
    {"home does nothing", Editor::Text, 8, "SPLIT", kHome + kEnter, "SPLIT", FIELD_ACCEPT, "___SPLIT"},
    {"end leaves", Editor::Text, 8, "SPLIT", kEnd, "SPLIT", FIELD_END, "___SPLIT"},
    {"byte above 126 ignored", Editor::Text, 8, "SPLIT", "\x82" + kEnter, "SPLIT", FIELD_ACCEPT, "___SPLIT"},
    {"ignored first key keeps the text", Editor::Text, 8, "SPLIT", "\x82" "A" + kEnter, "A", FIELD_ACCEPT,
     "_______A"},
    {"ctrl c ignored", Editor::Text, 8, "SPLIT", "\x03" + kEnter, "SPLIT", FIELD_ACCEPT, "___SPLIT"},
    {"line feed at the end", Editor::Text, 8, "LINE\n", kEnter, "LINE", FIELD_ACCEPT, "____LINE"},
    {"line feed in the middle", Editor::Text, 8, "AB\nCD", kEnter, "AB", FIELD_ACCEPT, "______AB"},
    {"left empty", Editor::Text, 4, "", kEnter, "", FIELD_ACCEPT, "____"},
    {"emptied by del", Editor::Text, 3, "abc", Times(3, kDel) + kEnter, "", FIELD_ACCEPT, "___"},
    // The rest of the key table.
    {"left stops at cell 0", Editor::Text, 8, "SPLIT", kLeft + "Q" + kEnter, "Q", FIELD_ACCEPT, "_______Q"},
    {"last cell replaced", Editor::Text, 3, "", "abcd" + kEnter, "abd", FIELD_ACCEPT, "abd"},
    {"right stops at the last cell", Editor::Text, 3, "abc", Times(5, kRight) + kIns + "Z" + kEnter, "abZ",
     FIELD_ACCEPT, "abZ"},
    {"insert back on", Editor::Text, 4, "abcd", kIns + kIns + "x" + kEnter, "xabc", FIELD_ACCEPT, "xabc"},
    {"left then insert", Editor::Text, 4, "", "ab" + kLeft + kLeft + "x" + kEnter, "xab", FIELD_ACCEPT, "_xab"},
    {"blanks belong to the run", Editor::Text, 6, "", "a b" + kEnter, "a b", FIELD_ACCEPT, "___a b"},
    {"blank first key empties", Editor::Text, 6, "SPLIT", " " + kEnter, " ", FIELD_ACCEPT, "_____ "},
    {"tilde is typed", Editor::Text, 2, "", "~" + kEnter, "~", FIELD_ACCEPT, "_~"},
    {"del 127 is no key", Editor::Text, 8, "SPLIT", "\x7f" + kEnter, "SPLIT", FIELD_ACCEPT, "___SPLIT"},
    {"other scan codes do nothing", Editor::Text, 8, "SPLIT", kF3 + kAltX + kEnter, "SPLIT", FIELD_ACCEPT,
     "___SPLIT"},
    {"gap drops the rest", Editor::Text, 8, "", "ab" + kRight + "cd" + kEnter, "ab", FIELD_ACCEPT, "______ab"},
    // Exit codes.
    {"pgdn", Editor::Text, 8, "SPLIT", kPgDn, "SPLIT", FIELD_PGDN, "___SPLIT"},
    {"pgup", Editor::Text, 8, "SPLIT", kPgUp, "SPLIT", FIELD_PGUP, "___SPLIT"},
    {"tab", Editor::Text, 8, "SPLIT", kTab, "SPLIT", FIELD_ACCEPT, "___SPLIT"},
    {"shift tab", Editor::Text, 8, "SPLIT", kBackTab, "SPLIT", FIELD_BACKTAB, "___SPLIT"},
    {"esc", Editor::Text, 8, "SPLIT", kEsc, "SPLIT", FIELD_ESCAPE, "___SPLIT"},
    {"alt w", Editor::Text, 8, "SPLIT", kAltW, "SPLIT", FIELD_ALT_W, "___SPLIT"},
    {"f1", Editor::Text, 8, "SPLIT", kF1, "SPLIT", FIELD_F1, "___SPLIT"},
    {"down", Editor::Text, 8, "SPLIT", kDown, "SPLIT", FIELD_DOWN, "___SPLIT"},
    {"up", Editor::Text, 8, "SPLIT", kUp, "SPLIT", FIELD_UP, "___SPLIT"},
    {"f2 does nothing in EditText", Editor::Text, 8, "SPLIT", kF2 + kEnter, "SPLIT", FIELD_ACCEPT, "___SPLIT"},
    {"f2 leaves EditTextF2", Editor::TextF2, 8, "SPLIT", kF2, "SPLIT", FIELD_F2, "___SPLIT"},
    {"EditTextF2 edits alike", Editor::TextF2, 8, "SPLIT", kRight + "X" + kUp, "X", FIELD_UP, "_______X"},
    {"the edit is stored on esc", Editor::Text, 8, "SPLIT", Times(3, kRight) + kDel + kEsc, "PLIT",
     FIELD_ESCAPE, "____PLIT"},
};

// A fixture with no state; each row of kTextCases becomes one test.
class EditTextTable : public testing::TestWithParam<TextCase> {};

TEST_P(EditTextTable, Edits) {
  const TextCase& c = GetParam();
  // The screen hands out the row's keys one at a time and records what is drawn and read.
  MemoryScreen screen(c.keys);
  Console con(screen);
  // White on blue is set before the edit so the colour checks below can tell that the field was
  // drawn in the caller's colours.
  con.TextColor(screen::WHITE);
  con.TextBackground(screen::BLUE);
  // Zero-filled, so any initial shorter than the buffer is already NUL-terminated after the copy.
  std::array<char, 81> buffer{};
  std::memcpy(buffer.data(), c.initial.data(), c.initial.size());
  // width cells plus one byte for the NUL; a shorter span would narrow the field, as
  // ShortBufferNarrowsTheField shows.
  std::span<char> text(buffer.data(), static_cast<std::size_t>(c.width) + 1);
  // The field's first cell is column 11 of row 8.
  const std::int16_t code = c.editor == Editor::Text ? EditText(con, 11, 8, c.width, text)
                                                     : EditTextF2(con, 11, 8, c.width, text);
  // The buffer is read as a C string, so the editor must leave a NUL after the result.
  EXPECT_EQ(std::string(buffer.data()), c.result);
  EXPECT_EQ(code, c.code);
  // Columns 11 to 10 + width of row 8 are exactly the field's cells, e.g. 11 to 18 for width 8.
  EXPECT_EQ(RowText(screen.shown(), 8, 11, 10 + c.width), c.field);
  // A key left over would mean the edit ended before the row's last key.
  EXPECT_EQ(screen.keys_left(), 0u) << "every key read";
  // Set when the editor asked for a key after the list was used up, so the leaving key must be the
  // last one read.
  EXPECT_FALSE(screen.ran_out()) << "no key read past the leaving one";
  // What an edit leaves behind.
  EXPECT_EQ(con.cursor_shape(), CursorShape::Hidden);
  // The cursor is left one cell past the field: column 19 for a field of 8 starting at column 11.
  EXPECT_EQ((std::pair{con.WhereX(), con.WhereY()}), (std::pair{11 + c.width, 8}));
  // Every cell keeps white (15) on blue (1), including the cells drawn as empty.
  for (int x = 11; x < 11 + c.width; ++x) {
    EXPECT_EQ(con.At(x, 8).fg, 15);
    EXPECT_EQ(con.At(x, 8).bg, 1);
  }
  // The cells on either side of the field are untouched, so the editor drew nothing outside it.
  EXPECT_EQ(con.At(10, 8), Cell{});
  EXPECT_EQ(con.At(11 + c.width, 8), Cell{});
}

// RowName turns each row's name into a valid test name, e.g. "enter at once" becomes
// enter_at_once.
INSTANTIATE_TEST_SUITE_P(Field, EditTextTable, testing::ValuesIn(kTextCases), RowName<TextCase>);

TEST(Field, CursorDuringTheEdit) {
  // Shown as an underline on cell 0 at first, then on cell p.
  MemoryScreen screen("x");
  Console con(screen);
  // Nine bytes: eight cells and a NUL.
  char text[9] = "SPLIT";
  // The cursor starts hidden, so an underline seen while reading can only come from the editor.
  con.SetCursorType(CursorShape::Hidden);
  // The screen has one key, so a second read runs out.
  EditText(con, 11, 8, 8, text);  // runs out after x: Esc
  EXPECT_TRUE(screen.ran_out());
  // One read before the x and one after it, each with the cursor placed where the key will land.
  ASSERT_EQ(screen.reads().size(), 2u);
  // The first read is on cell 0, column 11, where the first key replaces the whole text.
  EXPECT_EQ(screen.reads()[0], (MemoryScreen::Read{11, 8, CursorShape::Underline}));
  // After x the cursor has moved to cell 1, column 12.
  EXPECT_EQ(screen.reads()[1], (MemoryScreen::Read{12, 8, CursorShape::Underline}));
  EXPECT_EQ(screen.cursor_shape(), CursorShape::Hidden) << "hidden at once when the edit returns";
  // The edit that ended by running out still stored the typed text.
  EXPECT_STREQ(text, "x");
}

// One row of the number table; result is the value after the edit, and field uses '_' for empty
// cells.
struct NumberCase {
  const char* name;
  int width;
  std::int16_t initial;
  std::string keys;
  std::int16_t result;
  std::int16_t code;
  std::string field;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

// Zero and negative values show as an empty field and come back as 0. A value wider than the field
// is clamped to the largest that fits: 12345 in three cells shows and returns 999. Typed values
// above 32767 clamp to 32767, e.g. 99999 in six cells shows _32767.
const NumberCase kNumberCases[] = {
    {"42 kept", 4, 42, kEnter, 42, FIELD_ACCEPT, "__42"},
    {"0 shows empty", 4, 0, kEnter, 0, FIELD_ACCEPT, "____"},
    {"negative shows empty", 4, -5, kEnter, 0, FIELD_ACCEPT, "____"},
    {"five digits", 6, 12345, kEnter, 12345, FIELD_ACCEPT, "_12345"},
    {"first digit empties", 4, 42, "7" + kEnter, 7, FIELD_ACCEPT, "___7"},
    {"first digit empties a full field", 4, 1234, "7" + kEnter, 7, FIELD_ACCEPT, "___7"},
    {"letters ignored", 4, 42, "a" + kEnter, 42, FIELD_ACCEPT, "__42"},
    {"letters between digits", 4, 42, "1a2" + kEnter, 12, FIELD_ACCEPT, "__12"},
    {"ctrl c ignored", 4, 42, "\x03" + kEnter, 42, FIELD_ACCEPT, "__42"},
    {"leading zeros", 8, 0, "00042" + kEnter, 42, FIELD_ACCEPT, "___00042"},
    {"esc stores the value", 4, 42, "7" + kEsc, 7, FIELD_ESCAPE, "___7"},
    {"largest", 5, 32767, kEnter, 32767, FIELD_ACCEPT, "32767"},
    {"f2 does nothing", 4, 42, kF2 + kPgDn, 42, FIELD_PGDN, "__42"},
    {"edit in place", 4, 1234, kRight + kDel + kEnter, 134, FIELD_ACCEPT, "_134"},
    // Past the guarantees.
    {"typed above 32767 clamps", 6, 0, "99999" + kEnter, 32767, FIELD_ACCEPT, "_32767"},
    {"typed 32768 clamps", 5, 0, "32768" + kEnter, 32767, FIELD_ACCEPT, "32767"},
    {"typed twenty digits clamps", 20, 0, Times(20, "9") + kEnter, 32767, FIELD_ACCEPT,
     "_______________32767"},
    {"value wider than the field", 3, 12345, kEnter, 999, FIELD_ACCEPT, "999"},
    // At the limit itself: the first value that does not fit, and the last
    // that does.
    {"1000 in three cells", 3, 1000, kEnter, 999, FIELD_ACCEPT, "999"},
    {"999 in three cells", 3, 999, kEnter, 999, FIELD_ACCEPT, "999"},
};

class EditNumberTable : public testing::TestWithParam<NumberCase> {};

// Unlike the text table, no colours are set, and only the field's cells, the keys and the hidden
// cursor are checked.
TEST_P(EditNumberTable, Edits) {
  const NumberCase& c = GetParam();
  MemoryScreen screen(c.keys);
  Console con(screen);
  // Passed by reference; the editor writes the edited value back into it.
  std::int16_t value = c.initial;
  EXPECT_EQ(EditNumber(con, 11, 8, c.width, value), c.code);
  EXPECT_EQ(value, c.result);
  // Row 8, columns 11 to 10 + width: the field's cells.
  EXPECT_EQ(RowText(screen.shown(), 8, 11, 10 + c.width), c.field);
  EXPECT_EQ(screen.keys_left(), 0u);
  // The leaving key must be the last key read, as in the text table.
  EXPECT_FALSE(screen.ran_out());
  EXPECT_EQ(con.cursor_shape(), CursorShape::Hidden);
}

INSTANTIATE_TEST_SUITE_P(Field, EditNumberTable, testing::ValuesIn(kNumberCases), RowName<NumberCase>);

// Callers that break the guarantees: cut, clamp or refuse, and never a
// byte outside the buffer or the row.

TEST(FieldGuarantees, TextLongerThanTheFieldIsCut) {
  // Enter alone, so the test shows what the editor makes of the text before any key.
  MemoryScreen screen(kEnter);
  Console con(screen);
  // The buffer holds ten letters, but only the first five bytes are passed below.
  char text[11] = "ABCDEFGHIJ";
  // Five bytes give four characters and a NUL, matching width 4; the text is cut to its first four
  // letters.
  EXPECT_EQ(EditText(con, 11, 8, 4, std::span<char>(text, 5)), FIELD_ACCEPT);
  EXPECT_STREQ(text, "ABCD");
  // Column 15, just past the four cells, stays blank.
  EXPECT_EQ(RowText(screen.shown(), 8, 11, 15), "ABCD ");
}

// A four-byte buffer allows three characters, so the field shrinks from 8 cells to 3.
TEST(FieldGuarantees, ShortBufferNarrowsTheField) {
  MemoryScreen screen("wxyz" + kEnter);
  Console con(screen);
  char text[4] = "ab";
  // w, x and y fill the three cells; z lands on the last cell, giving wxz.
  EXPECT_EQ(EditText(con, 11, 8, 8, text), FIELD_ACCEPT);
  EXPECT_STREQ(text, "wxz");
  // Columns 14 to 19, where the wider field would have been, are not drawn at all.
  EXPECT_EQ(RowText(screen.shown(), 8, 11, 19), "wxz      ");
}

// Four bytes and no NUL: at most three characters fit, and the NUL goes in the last byte, over the
// d.
TEST(FieldGuarantees, BufferWithoutNul) {
  MemoryScreen screen(kEnter);
  Console con(screen);
  char text[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(EditText(con, 11, 8, 8, text), FIELD_ACCEPT);
  EXPECT_STREQ(text, "abc");
}

// From column 75 only columns 75 to 80 exist, so the field of 10 is cut to 6 cells.
TEST(FieldGuarantees, FieldPastTheRightEdgeIsCut) {
  MemoryScreen screen("HELLOWORLD" + kEnter);
  Console con(screen);
  char text[11] = "";
  EXPECT_EQ(EditText(con, 75, 8, 10, text), FIELD_ACCEPT);
  // HELLO fills five cells; W, O, R, L and D each land on the last cell, so D remains.
  EXPECT_STREQ(text, "HELLOD") << "six cells fit; the last one took the rest";
  EXPECT_EQ(RowText(screen.shown(), 8, 75, 80), "HELLOD");
  // Row 9 stays blank, so the field was not continued on the next row.
  EXPECT_EQ(RowText(screen.shown(), 9), std::string(80, ' ')) << "nothing wrapped onto the next row";
}

// The window is columns 21 to 30 and rows 5 to 10; field positions count from its corner.
TEST(FieldGuarantees, FieldPastTheWindowIsCut) {
  MemoryScreen screen(kEnter);
  Console con(screen);
  con.Window(21, 5, 30, 10);
  char text[11] = "0123456789";
  // Window position (5, 2) is screen column 25, row 6; only columns 25 to 30 lie inside, so six
  // cells.
  EXPECT_EQ(EditText(con, 5, 2, 10, text), FIELD_ACCEPT);
  EXPECT_STREQ(text, "012345");
  // Column 31, outside the window, stays blank.
  EXPECT_EQ(RowText(screen.shown(), 6, 25, 31), "012345 ");
}

struct RefusedCase {
  const char* name;
  int x, y, width;
  // The size in bytes of the span handed to the editor.
  std::size_t buffer;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// The screen is 80 columns wide, positions start at 1, and row 26 lies below it. A buffer needs
// room for at least one character and a NUL.
const RefusedCase kRefused[] = {
    {"width 0", 11, 8, 0, 9},
    {"negative width", 11, 8, -3, 9},
    {"right of the screen", 81, 8, 4, 9},
    {"left of the screen", 0, 8, 4, 9},
    {"below the screen", 11, 26, 4, 9},
    {"one-byte buffer", 11, 8, 4, 1},
    {"no buffer", 11, 8, 4, 0},
};

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, ReadsNoKeyAndDrawsNothing) {
  const RefusedCase& c = GetParam();
  // Four keys in all, so keys_left below shows whether any was read.
  MemoryScreen screen("abc" + kEnter);
  Console con(screen);
  char text[9] = "SPLIT";
  EXPECT_EQ(EditText(con, c.x, c.y, c.width, std::span<char>(text, c.buffer)), FIELD_ESCAPE);
  // A refused field reads no key.
  EXPECT_EQ(screen.keys_left(), 4u);
  // An empty grid: nothing at all was drawn.
  EXPECT_EQ(con.grid(), Grid{});
  EXPECT_EQ(con.cursor_shape(), CursorShape::Hidden);
  // Even when refused, a one-byte buffer gets its NUL; a zero-byte buffer is left alone.
  if (c.buffer == 1) {
    EXPECT_STREQ(text, "") << "NUL-terminated within the buffer";
  } else {
    EXPECT_STREQ(text, "SPLIT");
  }

  // Only the rows with the full nine-byte buffer are refused for their position or width, so those
  // rows are run again through EditNumber.
  if (c.buffer == 9) {  // the same field as a number
    std::int16_t value = 42;
    EXPECT_EQ(EditNumber(con, c.x, c.y, c.width, value), FIELD_ESCAPE);
    // A refused number edit leaves the value as it was.
    EXPECT_EQ(value, 42);
    EXPECT_EQ(screen.keys_left(), 4u);
    EXPECT_EQ(con.grid(), Grid{});
  }
}

INSTANTIATE_TEST_SUITE_P(FieldGuarantees, Refused, testing::ValuesIn(kRefused), RowName<RefusedCase>);

// The shared pieces on their own.

TEST(FieldPieces, DigitCount) {
  struct {
    int value, width, count;
  } const cases[] = {{0, 4, 0}, {-5, 4, 0}, {7, 4, 1}, {42, 4, 2}, {9999, 4, 4},
                     {12345, 4, 4}, {12345, 6, 5}, {32767, 5, 5}, {5, 0, 0}, {5, -1, 0}};
  // Empty or negative values count 0 digits, and the count is capped at the width: 12345 in 4
  // cells counts 4. A width of 0 or less counts 0.
  for (const auto& c : cases) EXPECT_EQ(DigitCount(c.value, c.width), c.count) << c.value << "/" << c.width;
}

TEST(FieldPieces, PackTextField) {
  // The marker of a cell with nothing in it.
  const unsigned char E = EMPTY_CELL;
  struct {
    std::vector<unsigned char> cells;
    std::string text;
    std::vector<unsigned char> packed;
  } const cases[] = {
      {{E, 'a', 'b', E, 'c'}, "ab", {E, E, E, 'a', 'b'}},
      {{'a', 'b', 'c'}, "abc", {'a', 'b', 'c'}},
      {{E, E, E}, "", {E, E, E}},
      {{'x', E, E, E}, "x", {E, E, E, 'x'}},
      {{E, E, ' ', ' '}, "  ", {E, E, ' ', ' '}},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> cells = c.cells;
    // Filled with letters so that a missing NUL or a skipped write shows in the comparison.
    char text[8] = "garbage";
    PackTextField(cells, text);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(cells, c.packed);
  }
  // A buffer too small for the run: cut, NUL-terminated.
  std::vector<unsigned char> cells = {'a', 'b', 'c', 'd'};
  // Three bytes hold a run of two characters and the NUL.
  char small[3] = {'x', 'x', 'x'};
  PackTextField(cells, small);
  EXPECT_STREQ(small, "ab");
  // No cells are checked after this call; it must only write nothing.
  PackTextField(cells, std::span<char>());  // nowhere to write: nothing written
}

TEST(FieldPieces, PackDigitField) {
  // Here cells hold digit values 0 to 9, not characters.
  const unsigned char E = EMPTY_CELL;
  struct {
    std::vector<unsigned char> cells;
    std::int16_t value;
    std::vector<unsigned char> packed;
  } const cases[] = {
      {{E, 4, 2, E, 7}, 42, {E, E, E, 4, 2}},
      {{E, E, E}, 0, {E, E, E}},
      {{3, 2, 7, 6, 7}, 32767, {3, 2, 7, 6, 7}},
      {{3, 2, 7, 6, 8}, 32767, {3, 2, 7, 6, 7}},
      {{9, 9, 9, 9, 9, 9}, 32767, {E, 3, 2, 7, 6, 7}},
      {{0, 0, 1}, 1, {0, 0, 1}},
      {{E, 12, 5}, 5, {E, E, 5}},  // not a digit: empty
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> cells = c.cells;
    // -1 is not a value any case expects, so each case shows that the value was written.
    std::int16_t value = -1;
    PackDigitField(cells, value);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(cells, c.packed);
  }
}

TEST(FieldPieces, PaintTextFieldEmptiesLineFeeds) {
  MemoryScreen screen;
  Console con(screen);
  std::vector<unsigned char> cells = {'a', '\n', EMPTY_CELL, 'b'};
  // Paints the four cells from column 3 of row 2.
  PaintTextField(con, 3, 2, cells);
  // The line feed and the empty cell are both drawn as '_'.
  EXPECT_EQ(RowText(con.grid(), 2, 3, 6), "a__b");
  EXPECT_EQ(cells[1], EMPTY_CELL) << "for good";
  // The cursor ends one past the last cell painted: 3 + 4 = 7.
  EXPECT_EQ((std::pair{con.WhereX(), con.WhereY()}), (std::pair{7, 2}));

  std::vector<unsigned char> digits = {EMPTY_CELL, 0, 9, 10};
  PaintDigitField(con, 3, 3, digits);
  // The value 10 is not a digit and is drawn as an empty cell.
  EXPECT_EQ(RowText(con.grid(), 3, 3, 6), "_09_");
  // From column 79 only two of the four cells fit in the row.
  PaintDigitField(con, 79, 4, digits);
  EXPECT_EQ(RowText(con.grid(), 4, 79, 80), "_0") << "cut at the row's end";
  // Nothing wrapped onto the start of the next row.
  EXPECT_EQ(RowText(con.grid(), 5, 1, 2), "  ");
}

}  // namespace
}  // namespace screen
