// The key decoder: terminal byte sequences to DOS key codes, no terminal.
#include "platform/term/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plat {
namespace {

// Decodes all of bytes, the way the terminal does after its short wait: the
// DOS codes in order.
std::vector<int> Codes(const KeyDecoder& decoder, std::string bytes) {
  std::vector<int> out;
  while (!bytes.empty()) {
    KeyDecoder::Result r = decoder.Decode(bytes, false);
    if (r.used == 0) r = decoder.Decode(bytes, true);
    for (int i = 0; i < r.key.count; ++i) out.push_back(r.key.code[static_cast<std::size_t>(i)]);
    bytes.erase(0, r.used);
  }
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
};

const Case kCases[] = {
    // Bytes that are keys as they are.
    {"letter", "a", {'a'}},
    {"text", "Ab 9~", {'A', 'b', ' ', '9', '~'}},
    {"enter", "\r", {13}},
    {"tab", "\t", {9}},
    {"backspace ^H", "\b", {8}},
    {"backspace DEL", "\x7f", {8}},
    {"ctrl c", "\x03", {3}},
    {"ctrl z", "\x1a", {26}},
    // Esc alone, and Esc in a burst of keys.
    {"lone esc", "\x1b", {27}},
    {"esc esc", "\x1b\x1b", {27, 27}},
    {"esc then space", "\x1b ", {27, ' '}},
    // Cursor keys in both modes, and with modifiers dropped.
    {"up csi", "\x1b[A", {0, 72}},
    {"down csi", "\x1b[B", {0, 80}},
    {"right csi", "\x1b[C", {0, 77}},
    {"left csi", "\x1b[D", {0, 75}},
    {"up ss3", "\x1bOA", {0, 72}},
    {"left ss3", "\x1bOD", {0, 75}},
    {"ctrl up", "\x1b[1;5A", {0, 72}},
    {"home csi H", "\x1b[H", {0, 71}},
    {"home ss3 H", "\x1bOH", {0, 71}},
    {"end csi F", "\x1b[F", {0, 79}},
    {"end ss3 F", "\x1bOF", {0, 79}},
    {"home 1~", "\x1b[1~", {0, 71}},
    {"home 7~ rxvt", "\x1b[7~", {0, 71}},
    {"end 4~", "\x1b[4~", {0, 79}},
    {"end 8~ rxvt", "\x1b[8~", {0, 79}},
    {"ins", "\x1b[2~", {0, 82}},
    {"del", "\x1b[3~", {0, 83}},
    {"shift del", "\x1b[3;2~", {0, 83}},
    {"pgup", "\x1b[5~", {0, 73}},
    {"pgdn", "\x1b[6~", {0, 81}},
    {"shift tab", "\x1b[Z", {0, 15}},
    // Function keys: xterm, vt220/rxvt, Linux console.
    {"f1 ss3", "\x1bOP", {0, 59}},
    {"f2 ss3", "\x1bOQ", {0, 60}},
    {"f3 ss3", "\x1bOR", {0, 61}},
    {"f4 ss3", "\x1bOS", {0, 62}},
    {"f1 11~", "\x1b[11~", {0, 59}},
    {"f4 14~", "\x1b[14~", {0, 62}},
    {"f5", "\x1b[15~", {0, 63}},
    {"f6", "\x1b[17~", {0, 64}},
    {"f10", "\x1b[21~", {0, 68}},
    {"f11", "\x1b[23~", {0, 133}},
    {"f12", "\x1b[24~", {0, 134}},
    {"shift f1 xterm", "\x1b[1;2P", {0, 59}},
    {"f1 linux", "\x1b[[A", {0, 59}},
    {"f5 linux", "\x1b[[E", {0, 63}},
    // Alt with a letter or digit.
    {"alt w", "\x1bw", {0, 17}},
    {"alt W", "\x1bW", {0, 17}},
    {"alt q", "\x1bq", {0, 16}},
    {"alt a", "\x1b" "a", {0, 30}},
    {"alt m", "\x1bm", {0, 50}},
    {"alt 1", "\x1b" "1", {0, 120}},
    {"alt 0", "\x1b" "0", {0, 129}},
    // The keypad in application mode.
    {"keypad enter", "\x1bOM", {13}},
    {"keypad 7", "\x1bOw", {'7'}},
    {"keypad minus", "\x1bOm", {'-'}},
    // Sequences that are no key here give nothing, and no stray letters.
    {"focus in", "\x1b[I", {}},
    {"mouse sgr", "\x1b[<0;10;5M", {}},
    {"unknown tilde", "\x1b[99~", {}},
    {"f1 then x", "\x1bOPx", {0, 59, 'x'}},
    {"two keys in one read", "\x1b[Aa\x1b[B", {0, 72, 'a', 0, 80}},
    // An unfinished sequence that never finishes: Esc, then its bytes.
    {"cut csi", "\x1b[", {27, '['}},
    {"cut csi digits", "\x1b[1", {27, '[', '1'}},
    {"cut linux f", "\x1b[[", {27, '[', '['}},
    // Bytes above 127 outside UTF-8 are codes of their own.
    {"latin1 e acute", "\xe9", {0xe9}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KeyTable : public testing::TestWithParam<Case> {};

TEST_P(KeyTable, GivesDosCodes) {
  const Case& c = GetParam();
  KeyDecoder decoder;
  EXPECT_EQ(Codes(decoder, c.bytes), c.codes) << c.name;
}

std::string CaseName(const testing::TestParamInfo<Case>& param) {
  std::string name;
  for (char ch : std::string(param.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, testing::ValuesIn(kCases), CaseName);

TEST(KeyDecoder, CtrlSpaceIsZeroThree) {
  KeyDecoder decoder;
  EXPECT_EQ(Codes(decoder, std::string(1, '\0')), (std::vector<int>{0, 3}));
}

TEST(KeyDecoder, EscWaitsForMoreBeforeItIsLone) {
  KeyDecoder decoder;
  // The bytes so far may grow into a sequence: ask for more.
  for (const char* start : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1bO", "\x1b[["}) {
    EXPECT_EQ(decoder.Decode(start, false).used, 0u) << start + 1;
    KeyDecoder::Result late = decoder.Decode(start, true);
    EXPECT_EQ(late.used, 1u);
    EXPECT_EQ(late.key, KeyCodes::Char(27));
  }
}

TEST(KeyDecoder, TerminfoSequencesWin) {
  KeyDecoder decoder;
  decoder.Add("\x1b[200z", KeyCodes::Extended(scan::kF1 + 9));  // a made-up F10
  decoder.Add("\x1bOw", KeyCodes::Extended(scan::kHome));        // keypad 7 as Home
  EXPECT_EQ(Codes(decoder, "\x1b[200z"), (std::vector<int>{0, 68}));
  EXPECT_EQ(Codes(decoder, "\x1bOw"), (std::vector<int>{0, 71}));
  // A sequence that could grow into one of the terminal's waits for more.
  EXPECT_EQ(decoder.Decode("\x1b[200", false).used, 0u);
}

TEST(KeyDecoder, Utf8LettersBecomeCodePage437) {
  KeyDecoder decoder;
  decoder.SetUtf8(true);
  EXPECT_EQ(Codes(decoder, "\xc3\xa9"), (std::vector<int>{130}));         // e acute
  EXPECT_EQ(Codes(decoder, "\xc3\x87x"), (std::vector<int>{128, 'x'}));   // C cedilla
  EXPECT_EQ(Codes(decoder, "\xe2\x82\xac"), (std::vector<int>{}));        // euro: no glyph
  EXPECT_EQ(Codes(decoder, "\xff" "a"), (std::vector<int>{'a'}));         // not UTF-8
  EXPECT_EQ(decoder.Decode("\xc3", false).used, 0u);                      // half a letter
  EXPECT_EQ(Codes(decoder, "\xc3"), (std::vector<int>{}));                // ... never finished
}

TEST(KeyDecoder, AltScanCodes) {
  const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
  const int scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                       33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t i = 0; i < letters.size(); ++i)
    EXPECT_EQ(AltScanCode(static_cast<unsigned char>(letters[i])), scans[i]) << letters[i];
  EXPECT_EQ(AltScanCode('!'), 0);
}

}  // namespace
}  // namespace plat
