// Text for the console: UTF-8 as the UTF-16 a console takes, and when a
// program keeps its console window open at the end.
#include "platform/consoletext.h"

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace {

// Every byte of a broken or forbidden sequence becomes its own U+FFFD, as the invalid rows show,
// so "ok\xE2\x82" ends in two replacements, not one.
TEST(ConsoleText, Utf8AsUtf16) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  };
  // U+1F4C1 is past U+FFFF, so it takes two units: 0x1F4C1 - 0x10000 = 0xF4C1, whose top ten bits
  // 0x3D give D83D and whose low ten bits 0xC1 give DCC1.
  const Case cases[] = {
      {"ASCII with line ends and backspaces", "Loading part 1...\b\r\n", u"Loading part 1...\b\r\n"},
      {"two-byte letters", "\xC3\x89T\xC3\x89.ZIP", u"\u00C9T\u00C9.ZIP"},
      {"three-byte letters", "\xD0\x9B\xE2\x82\xAC.ZIP", u"\u041B\u20AC.ZIP"},
      {"past the first plane: a surrogate pair", "\xF0\x9F\x93\x81 x", u"\U0001F4C1 x"},
      {"the last of each length", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\u007F\u07FF\uFFFF\U0010FFFF"},
      {"a NUL is kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"a stray continuation byte", "A\x80Z", u"A\uFFFDZ"},
      {"a Latin-1 byte, not UTF-8", "\xC9T\xC9", u"\uFFFDT\uFFFD"},
      {"an overlong slash", "\xC0\xAF/", u"\uFFFD\uFFFD/"},
      {"an overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a sequence cut short at the end", "ok\xE2\x82", u"ok\uFFFD\uFFFD"},
      {"a sequence cut short by ASCII", "\xE2\x82" "A", u"\uFFFD\uFFFDA"},
      {"empty", "", u""},
  };
  for (const auto& c : cases) {
    // All cases share one EXPECT line, so the trace attaches the case's description to any
    // failure.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plat::ConsoleUtf16(c.utf8), c.utf16);
  }
}

// Only the first row expects the window to be held: one process, input from the console and output
// shown. Any other count, or either flag false, lets it close.
TEST(ConsoleText, HeldOpenOnlyOnAConsoleOfItsOwn) {
  struct Case {
    const char* what;
    unsigned processes;
    bool input_is_console;
    bool output_shown;
    bool holds;
  };
  const Case cases[] = {
      {"own console (started from Explorer)", 1, true, true, true},
      {"shared console (started from cmd or PowerShell)", 2, true, true, false},
      {"shared with a shell and a parent", 3, true, true, false},
      {"own console, input redirected", 1, false, true, false},
      {"shared console, input redirected", 2, false, true, false},
      {"own console, nothing shown (a silent run another program started)", 1, true, false, false},
      {"no console at all", 0, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plat::HoldsConsoleAtExit(c.processes, c.input_is_console, c.output_shown), c.holds);
  }
}

// Off a console, text goes out as the bytes given.
TEST(ConsoleText, FilesGetTheBytes) {
  support::Scratch dir;
  const auto path = dir / "out.txt";
  std::FILE* file = std::fopen(path.string().c_str(), "w+b");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(plat::PutText(file, "\xC3\x89T\xC3\x89.ZIP\n"), 0);
  // PrintTo counts bytes, not characters: each É is two bytes, so "ÉTÉ 42%\n" is 5 + 1 + 2 + 1 + 1
  // = 10, and %% prints one %.
  EXPECT_EQ(plat::PrintTo(file, "%s %d%%\n", "\xC3\x89T\xC3\x89", 42), 10);
  // An update stream needs a positioning call between writing and reading, and rewind also starts
  // the read at byte 0.
  std::rewind(file);
  char got[64] = {};
  const std::size_t n = std::fread(got, 1, sizeof got, file);
  std::fclose(file);
  EXPECT_EQ(std::string(got, n), "\xC3\x89T\xC3\x89.ZIP\n\xC3\x89T\xC3\x89 42%\n");
}

}  // namespace
