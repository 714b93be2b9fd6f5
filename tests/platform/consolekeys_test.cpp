// Windows console key events to DOS key codes, as a table of the records a
// console gives for each key; no console needed.
#include "platform/term/consolekeys.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/term/textscreen.h"

namespace plat {
namespace {

using namespace con;

struct Case {
  const char* name;
  ConsoleKeyEvent event;
  std::vector<int> codes;
};

// {down, repeat, virtual key, scan, character, control state}
const Case kCases[] = {
    // Characters, as typed.
    {"letter", {true, 1, 'A', 0x1E, u'a', 0}, {'a'}},
    {"shifted letter", {true, 1, 'A', 0x1E, u'A', kShift}, {'A'}},
    {"caps lock", {true, 1, 'A', 0x1E, u'A', kCapsLock}, {'A'}},
    {"digit on the keypad, num lock on", {true, 1, 0x67, 0x47, u'7', kNumLock}, {'7'}},
    {"AltGr character", {true, 1, 'Q', 0x10, u'@', kRightAlt | kLeftCtrl}, {'@'}},
    {"letter with a code page 437 code", {true, 1, 0xBA, 0x27, u'\u00e9', 0}, {130}},
    {"character without a code page 437 code", {true, 1, 'E', 0x12, u'\u20ac', kRightAlt | kLeftCtrl}, {}},
    {"control character", {true, 1, 'A', 0x1E, u'\x01', kLeftCtrl}, {1}},
    // Keys with a character code of their own, whatever the character says.
    {"enter", {true, 1, kVkReturn, 0x1C, u'\r', 0}, {13}},
    {"enter on the keypad", {true, 1, kVkReturn, 0x1C, u'\r', kEnhanced}, {13}},
    {"tab", {true, 1, kVkTab, 0x0F, u'\t', 0}, {9}},
    {"backspace", {true, 1, kVkBack, 0x0E, u'\b', 0}, {8}},
    {"escape", {true, 1, kVkEscape, 0x01, u'\x1b', 0}, {27}},
    // Keys without one: 0 and the scan code.
    {"shift tab", {true, 1, kVkTab, 0x0F, u'\t', kShift}, {0, 15}},
    {"up", {true, 1, kVkUp, 0x48, 0, kEnhanced}, {0, 72}},
    {"down", {true, 1, kVkDown, 0x50, 0, kEnhanced}, {0, 80}},
    {"left", {true, 1, kVkLeft, 0x4B, 0, kEnhanced}, {0, 75}},
    {"right", {true, 1, kVkRight, 0x4D, 0, kEnhanced}, {0, 77}},
    {"shifted right", {true, 1, kVkRight, 0x4D, 0, kEnhanced | kShift}, {0, 77}},
    {"home", {true, 1, kVkHome, 0x47, 0, kEnhanced}, {0, 71}},
    {"home on the keypad, num lock off", {true, 1, kVkHome, 0x47, 0, 0}, {0, 71}},
    {"end", {true, 1, kVkEnd, 0x4F, 0, kEnhanced}, {0, 79}},
    {"page up", {true, 1, kVkPrior, 0x49, 0, kEnhanced}, {0, 73}},
    {"page down", {true, 1, kVkNext, 0x51, 0, kEnhanced}, {0, 81}},
    {"insert", {true, 1, kVkInsert, 0x52, 0, kEnhanced}, {0, 82}},
    {"delete", {true, 1, kVkDelete, 0x53, 0, kEnhanced}, {0, 83}},
    {"F1", {true, 1, kVkF1, 0x3B, 0, 0}, {0, 59}},
    {"F5", {true, 1, kVkF1 + 4, 0x3F, 0, 0}, {0, 63}},
    {"F10", {true, 1, kVkF1 + 9, 0x44, 0, 0}, {0, 68}},
    {"F11", {true, 1, kVkF1 + 10, 0x57, 0, 0}, {0, 133}},
    {"F12", {true, 1, kVkF1 + 11, 0x58, 0, 0}, {0, 134}},
    {"alt letter", {true, 1, 'X', 0x2D, u'x', kLeftAlt}, {0, 45}},
    {"alt letter without a character", {true, 1, 'W', 0x11, 0, kLeftAlt}, {0, 17}},
    {"right alt letter", {true, 1, 'Q', 0x10, u'q', kRightAlt}, {0, 16}},
    {"alt digit", {true, 1, '1', 0x02, u'1', kLeftAlt}, {0, 120}},
    {"alt zero", {true, 1, '0', 0x0B, u'0', kLeftAlt}, {0, 129}},
    // Repeats: the key as often as it was held.
    {"held letter", {true, 3, 'X', 0x2D, u'x', 0}, {'x', 'x', 'x'}},
    {"held arrow", {true, 2, kVkRight, 0x4D, 0, kEnhanced}, {0, 77, 0, 77}},
    {"held backspace", {true, 4, kVkBack, 0x0E, u'\b', 0}, {8, 8, 8, 8}},
    {"repeat count 0", {true, 0, 'A', 0x1E, u'a', 0}, {'a'}},
    // The interrupt: once, however long held.
    {"ctrl c", {true, 1, 'C', 0x2E, u'\x03', kLeftCtrl}, {kInterruptKey}},
    {"right ctrl c", {true, 1, 'C', 0x2E, u'\x03', kRightCtrl}, {kInterruptKey}},
    {"ctrl c without its character", {true, 1, 'C', 0x2E, 0, kLeftCtrl}, {kInterruptKey}},
    {"held ctrl c", {true, 5, 'C', 0x2E, u'\x03', kLeftCtrl}, {kInterruptKey}},
    {"ctrl break", {true, 1, kVkCancel, 0x46, 0, kLeftCtrl | kEnhanced}, {kInterruptKey}},
    {"shifted c is a letter", {true, 1, 'C', 0x2E, u'C', kShift}, {'C'}},
    {"alt c is its scan code", {true, 1, 'C', 0x2E, u'c', kLeftAlt}, {0, 46}},
    // Nothing to read.
    {"key let go", {false, 1, 'A', 0x1E, u'a', 0}, {}},
    {"arrow let go", {false, 1, kVkUp, 0x48, 0, kEnhanced}, {}},
    {"ctrl c let go", {false, 1, 'C', 0x2E, u'\x03', kLeftCtrl}, {}},
    {"shift alone", {true, 1, kVkShift, 0x2A, 0, kShift}, {}},
    {"ctrl alone", {true, 1, kVkControl, 0x1D, 0, kLeftCtrl}, {}},
    {"alt alone", {true, 1, kVkMenu, 0x38, 0, kLeftAlt}, {}},
    {"alt let go", {false, 1, kVkMenu, 0x38, 0, 0}, {}},
    // Alt and a number on the keypad: the character comes as Alt is let go.
    {"alt number typed", {false, 1, kVkMenu, 0x38, u'\u00e9', 0}, {130}},
    {"alt number typed, ASCII", {false, 1, kVkMenu, 0x38, u'A', 0}, {'A'}},
};

TEST(ConsoleKeys, Table) {
  for (const Case& c : kCases) EXPECT_EQ(ConsoleKeyCodes(c.event), c.codes) << c.name;
}

}  // namespace
}  // namespace plat
