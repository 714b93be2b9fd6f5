#include "combine/control.h"

#include <gtest/gtest.h>

namespace {

using combine::ControlFile;
using combine::ReadControlFile;

// One accepted input with the name, count and entries, in order, that the reader must produce.
struct Good {
  const char* what;
  std::string bytes;
  std::string FName;
  int Parts;
  std::vector<combine::PartEntry> entries;
};

TEST(ControlFile, ReadsTheLayout) {
  const Good cases[] = {
      {"CR LF", "DATA.ZIP\r\n2\r\n0\r\n100\r\n12345\r\n100\r\n50\r\n4294967295\r\n", "DATA.ZIP", 2,
       {{0, 100, 12345u}, {100, 50, 0xFFFFFFFFu}}},
      {"bare LF", "DATA.ZIP\n2\n0\n100\n12345\n100\n50\n4294967295\n", "DATA.ZIP", 2,
       {{0, 100, 12345u}, {100, 50, 0xFFFFFFFFu}}},
      {"blanks, tabs, trailing text", " \tDATA.ZIP  made by the board\r\n \t1 part\r\n  +0\r\n\t77 bytes\r\n -1 sum\r\n",
       "DATA.ZIP", 1, {{0, 77, 0xFFFFFFFFu}}},
      {"signed and unsigned check values", "A.B\n2\n0\n1\n-2147483648\n1\n1\n2147483648\n", "A.B", 2,
       {{0, 1, 0x80000000u}, {1, 1, 0x80000000u}}},
      {"zero parts, nothing after line 2 read", "DATA.ZIP\n0\nthis is not a number\n", "DATA.ZIP", 0, {}},
      {"negative parts count", "DATA.ZIP\n-3\n", "DATA.ZIP", -3, {}},
      {"extra lines after the last entry", "X.ZIP\n1\n5\n6\n7\nmore\nstuff\n", "X.ZIP", 1, {{5, 6, 7u}}},
      {"no line end on the last line", "X.ZIP\n1\n5\n6\n7", "X.ZIP", 1, {{5, 6, 7u}}},
      {"line 1 of 77 characters", std::string(73, 'N') + ".ZIP\r\n0\r\n", std::string(73, 'N') + ".ZIP", 0, {}},
      {"no hexadecimal: 0x10 reads as 0", "X.ZIP\n1\n0x10\n6\n7\n", "X.ZIP", 1, {{0, 6, 7u}}},
      {"CR LF straight after the name", "DATA.ZIP\r\n0\r\n", "DATA.ZIP", 0, {}},
      {"control characters after the name are not read", "DATA.ZIP \x1b]52;c;eA==\a\x7f\r\n0\r\n", "DATA.ZIP", 0, {}},
      {"bytes above 127 are name characters", "\x80\xe9T\xff.ZIP\n0\n", "\x80\xe9T\xff.ZIP", 0, {}},
      {"line of 37 characters", "X.ZIP\n1\n" + std::string(36, '0') + "5\r\n6\n7\n", "X.ZIP", 1, {{5, 6, 7u}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlFile ctl;
    std::string error;
    // ASSERT so that a refused case stops there and shows the reader's error text.
    ASSERT_TRUE(ReadControlFile(c.bytes, ctl, error)) << error;
    EXPECT_EQ(ctl.FName, c.FName);
    EXPECT_EQ(ctl.Parts, c.Parts);
    // Sizes must match before the entries are indexed side by side.
    ASSERT_EQ(ctl.entries.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(ctl.entries[i].offset, c.entries[i].offset);
      EXPECT_EQ(ctl.entries[i].length, c.entries[i].length);
      EXPECT_EQ(ctl.entries[i].crc, c.entries[i].crc);
    }
  }
}

TEST(ControlFile, RefusesBrokenFilesNamingTheLine) {
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"", "line 1: missing"},
      {"\r\n1\r\n", "line 1: no target file name"},
      {"DATA\r\n0\r\n", "line 1: the target name has no extension"},
      {"../DATA.ZIP\r\n0\r\n", "line 1: the target name must be a plain file name"},
      {"sub\\DATA.ZIP\r\n0\r\n", "line 1: the target name must be a plain file name"},
      {"C:DATA.ZIP\r\n0\r\n", "line 1: the target name must be a plain file name"},
      {"..\r\n0\r\n", "line 1: the target name must be a plain file name"},
      {"DATA.001\r\n3\r\n0\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n1\r\n1\r\n", "line 1: the target name is the name of one of its own parts"},
      {"data.002\r\n3\r\n0\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n1\r\n1\r\n", "line 1: the target name is the name of one of its own parts"},
      {std::string(74, 'N') + ".ZIP\r\n0\r\n", "line 1: longer than 77 characters"},
      {std::string(77, 'N') + ".\n1\n0\n0\n0\n", "line 1: the target name is too long"},
      {"DATA.ZIP\r\n", "line 2: missing"},
      {"DATA.ZIP\r", "line 2: missing"},  // a CR that ends the file ends the name
      {"DATA.ZIP\r\nthree\r\n", "line 2: the number of parts is not a number"},
      {"DATA.ZIP\r\n1000\r\n", "line 2: more than 999 parts"},
      {"DATA.ZIP\r\n-40000\r\n", "line 2: the number of parts is out of range"},
      {"DATA.ZIP\r\n2\r\n0\r\n10\r\n5\r\n", "line 6: missing"},
      {"DATA.ZIP\r\n1\r\n0\r\nten\r\n5\r\n", "line 4: the length is not a number"},
      {"DATA.ZIP\r\n1\r\n0\r\n10\r\n4294967296\r\n", "line 5: the check value is out of range"},
      {"DATA.ZIP\r\n1\r\n0\r\n10\r\n-2147483649\r\n", "line 5: the check value is out of range"},
      {"DATA.ZIP\r\n1\r\n0\r\n2147483648\r\n5\r\n", "line 4: the length is out of range"},
      {"DATA.ZIP\r\n1\r\n0\r\n-1\r\n5\r\n", "line 4: the length is out of range"},
      {"DATA.ZIP\r\n1\r\n2147483648\r\n1\r\n5\r\n", "line 3: the offset is out of range"},
      {"DATA.ZIP\r\n1\r\n0\r\n1\r\n99999999999999999999999999999\r\n", "line 5: the check value is out of range"},
      {"DATA.ZIP\r\n1\r\n" + std::string(37, ' ') + "1\r\n1\r\n5\r\n", "line 3: longer than 37 characters"},
      {"DATA.ZIP\r\n1\r\n\r\n1\r\n5\r\n", "line 3: the offset is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ControlFile ctl;
    std::string error;
    EXPECT_FALSE(ReadControlFile(c.bytes, ctl, error));
    // Only the start of the error is compared, so the reader may add detail after the line and
    // reason.
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
  }
}

TEST(ControlFile, RefusesControlCharactersInTheName) {
  using namespace std::string_literals;
  // Bytes 0..31 and 127 inside the name are refused with the byte in decimal. Bytes above 127 are
  // name characters, and anything after a blank that follows the name is not read, so an ESC there
  // is accepted.
  const struct {
    const char* what;
    std::string bytes;
    int byte;
  } cases[] = {
      {"NUL: the name cut short would be a part", "DATA.001\0.Z\r\n1\r\n0\r\n1\r\n0\r\n"s, 0},
      {"NUL first", "\0DATA.ZIP\r\n0\r\n"s, 0},
      {"ESC: an erase-line sequence", "DATA\x1b[2K.ZIP\r\n0\r\n", 27},
      {"ESC: a clipboard write", "\x1b]52;c;eA==\a.ZIP\r\n0\r\n", 27},
      {"CR inside the name", "GOOD.ZIP\rEVIL.ZIP\r\n0\r\n", 13},
      {"CR followed by a blank", "DATA.ZIP\r more\r\n0\r\n", 13},
      {"DEL", "DATA\x7f.ZIP\r\n0\r\n", 127},
      {"BEL", "DATA.ZIP\a\r\n0\r\n", 7},
      {"backspace", "EVIL\b\b\b\bDATA.ZIP\n0\n", 8},
      {"unit separator, the last below a blank", "DATA\x1f.ZIP\n0\n", 31},
      {"vertical tab and form feed", "DA\v\fTA.ZIP\n0\n", 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlFile ctl;
    std::string error;
    EXPECT_FALSE(ReadControlFile(c.bytes, ctl, error));
    EXPECT_EQ(error, "line 1: the target name holds a control character (byte " + std::to_string(c.byte) + ")");
    // A refused name leaves nothing behind in FName.
    EXPECT_TRUE(ctl.FName.empty());
  }
}

TEST(ControlFile, TakesTheMostParts) {
  std::string bytes = "BIG.ZIP\r\n999\r\n";
  // Part k gets offset k, length 1 and check value k, three lines per part, so entry 998 ends the
  // file.
  for (int k = 0; k < 999; ++k) bytes += std::to_string(k) + "\r\n1\r\n" + std::to_string(k) + "\r\n";
  ControlFile ctl;
  std::string error;
  ASSERT_TRUE(ReadControlFile(bytes, ctl, error)) << error;
  EXPECT_EQ(ctl.Parts, 999);
  ASSERT_EQ(ctl.entries.size(), 999u);
  EXPECT_EQ(ctl.entries[998].offset, 998);
  EXPECT_EQ(ctl.entries[998].crc, 998u);
}

TEST(PartName, FollowsTheTargetName) {
  const struct {
    const char* FName;
    int k;
    const char* FPart;
  } cases[] = {
      {"DATA.ZIP", 1, "DATA.001"}, {"DATA.ZIP", 7, "DATA.007"},   {"DATA.ZIP", 42, "DATA.042"},
      {"DATA.ZIP", 100, "DATA.100"}, {"DATA.ZIP", 999, "DATA.999"}, {"A.B.TXT", 1, "A.B.001"},
      {"data.zip", 3, "data.003"}, {"X.", 2, "X.002"},
  };
  // The part name keeps everything up to the last dot and adds k in three digits: "A.B.TXT" with 1
  // gives "A.B.001", and "X." with 2 gives "X.002".
  for (const auto& c : cases) EXPECT_EQ(combine::PartName(c.FName, c.k), c.FPart) << c.FName << " " << c.k;
}

}  // namespace
