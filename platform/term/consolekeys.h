// Windows console key events to the DOS key codes of the PC keyboard.
//
// ReadConsoleInputW gives a key as a KEY_EVENT_RECORD: down or up, a repeat
// count, the virtual key and scan codes, the character it types (if any)
// and the state of the shift keys.  ConsoleKeyEvent holds the same fields in
// portable types (so the translation is tested on every host), and
// ConsoleKeyCodes says what the program reads for one record: the character
// code, or 0 and a scan code for a key without one, as often as the record's
// repeat count says; kInterruptKey for Ctrl+C and Ctrl+Break.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

struct ConsoleKeyEvent {
  bool key_down = true;          // bKeyDown
  std::uint16_t repeat = 1;      // wRepeatCount
  std::uint16_t virtual_key = 0; // wVirtualKeyCode
  std::uint16_t scan = 0;        // wVirtualScanCode
  char16_t ch = 0;               // uChar.UnicodeChar
  std::uint32_t control = 0;     // dwControlKeyState
};

// The console's own values, as in <wincon.h> and <winuser.h>.
namespace con {
inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kShift = 0x0010;
inline constexpr std::uint32_t kNumLock = 0x0020;
inline constexpr std::uint32_t kCapsLock = 0x0080;
inline constexpr std::uint32_t kEnhanced = 0x0100;

inline constexpr std::uint16_t kVkCancel = 0x03;  // Ctrl+Break
inline constexpr std::uint16_t kVkBack = 0x08;
inline constexpr std::uint16_t kVkTab = 0x09;
inline constexpr std::uint16_t kVkReturn = 0x0D;
inline constexpr std::uint16_t kVkShift = 0x10;
inline constexpr std::uint16_t kVkControl = 0x11;
inline constexpr std::uint16_t kVkMenu = 0x12;  // Alt
inline constexpr std::uint16_t kVkEscape = 0x1B;
inline constexpr std::uint16_t kVkPrior = 0x21;  // PgUp
inline constexpr std::uint16_t kVkNext = 0x22;   // PgDn
inline constexpr std::uint16_t kVkEnd = 0x23;
inline constexpr std::uint16_t kVkHome = 0x24;
inline constexpr std::uint16_t kVkLeft = 0x25;
inline constexpr std::uint16_t kVkUp = 0x26;
inline constexpr std::uint16_t kVkRight = 0x27;
inline constexpr std::uint16_t kVkDown = 0x28;
inline constexpr std::uint16_t kVkInsert = 0x2D;
inline constexpr std::uint16_t kVkDelete = 0x2E;
inline constexpr std::uint16_t kVkF1 = 0x70;  // F2..F12 follow
}  // namespace con

// The codes one console key event gives, in the order they are read.
std::vector<int> ConsoleKeyCodes(const ConsoleKeyEvent& event);

}  // namespace plat
