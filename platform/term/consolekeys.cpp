#include "platform/term/consolekeys.h"

#include "platform/term/cp437.h"
#include "platform/term/keys.h"
#include "platform/term/textscreen.h"

namespace plat {
namespace {

// The codes of one press of the key, repeats aside.
KeyCodes OnePress(const ConsoleKeyEvent& e) {
  const bool alt = (e.control & (con::kLeftAlt | con::kRightAlt)) != 0;
  const bool ctrl = (e.control & (con::kLeftCtrl | con::kRightCtrl)) != 0;
  const bool shift = (e.control & con::kShift) != 0;
  const std::uint16_t vk = e.virtual_key;

  switch (vk) {
    case con::kVkReturn: return KeyCodes::Char('\r');
    case con::kVkBack: return KeyCodes::Char('\b');
    case con::kVkEscape: return KeyCodes::Char(27);
    case con::kVkTab: return shift ? KeyCodes::Extended(scan::kBackTab) : KeyCodes::Char('\t');
    case con::kVkHome: return KeyCodes::Extended(scan::kHome);
    case con::kVkEnd: return KeyCodes::Extended(scan::kEnd);
    case con::kVkPrior: return KeyCodes::Extended(scan::kPgUp);
    case con::kVkNext: return KeyCodes::Extended(scan::kPgDn);
    case con::kVkUp: return KeyCodes::Extended(scan::kUp);
    case con::kVkDown: return KeyCodes::Extended(scan::kDown);
    case con::kVkLeft: return KeyCodes::Extended(scan::kLeft);
    case con::kVkRight: return KeyCodes::Extended(scan::kRight);
    case con::kVkInsert: return KeyCodes::Extended(scan::kIns);
    case con::kVkDelete: return KeyCodes::Extended(scan::kDel);
    default: break;
  }
  if (vk >= con::kVkF1 && vk < con::kVkF1 + 10)
    return KeyCodes::Extended(static_cast<unsigned char>(scan::kF1 + (vk - con::kVkF1)));
  if (vk == con::kVkF1 + 10) return KeyCodes::Extended(scan::kF11);
  if (vk == con::kVkF1 + 11) return KeyCodes::Extended(scan::kF12);

  // Alt with a letter or digit: its own scan code.  Right Alt with Ctrl is
  // AltGr, which types a character of the keyboard's layout instead.
  const bool letter_or_digit = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
  if (alt && !ctrl && letter_or_digit) {
    const unsigned char code = AltScanCode(static_cast<unsigned char>(vk));
    return code != 0 ? KeyCodes::Extended(code) : KeyCodes::None();
  }

  const char32_t ch = e.ch;
  if (ch == 0) return KeyCodes::None();  // a shift key alone, or one without a code here
  if (ch < 0x80) return KeyCodes::Char(static_cast<unsigned char>(ch));
  if (auto high = UnicodeToCp437High(ch)) return KeyCodes::Char(*high);
  return KeyCodes::None();
}

}  // namespace

std::vector<int> ConsoleKeyCodes(const ConsoleKeyEvent& e) {
  const bool alt = (e.control & (con::kLeftAlt | con::kRightAlt)) != 0;
  const bool ctrl = (e.control & (con::kLeftCtrl | con::kRightCtrl)) != 0;
  if (!e.key_down) {
    // A character typed as Alt and its number on the keypad arrives when
    // Alt is let go.
    if (e.virtual_key == con::kVkMenu && e.ch != 0) {
      ConsoleKeyEvent typed = e;
      typed.key_down = true;
      typed.virtual_key = 0;
      typed.control = 0;
      typed.repeat = 1;
      return ConsoleKeyCodes(typed);
    }
    return {};
  }
  // Ctrl+C and Ctrl+Break ask the program to stop, once however long they
  // are held.
  if (e.virtual_key == con::kVkCancel || (ctrl && !alt && e.virtual_key == 'C') || e.ch == 3)
    return {kInterruptKey};

  const KeyCodes key = OnePress(e);
  std::vector<int> codes;
  const int times = e.repeat == 0 ? 1 : e.repeat;
  for (int i = 0; i < times; ++i)
    for (int k = 0; k < key.count; ++k) codes.push_back(key.code[static_cast<std::size_t>(k)]);
  return codes;
}

}  // namespace plat
