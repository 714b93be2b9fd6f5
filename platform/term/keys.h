// Terminal key bytes to the DOS key codes of the PC keyboard.
//
// A terminal sends a key as one byte, as a UTF-8 character, or as an escape
// sequence (ESC [ A for Up, ESC O P for F1, ESC [ 3 ~ for Del, ...).  The
// program wants what a PC's BIOS gave: the character code, or for a key
// without one a 0 followed by the key's scan code (Up 0 72, F1 0 59).  The
// decoder is pure: it is handed the bytes read so far and says how many of
// them make the next key and which codes that key gives.
//
// Esc is the one ambiguity: it is a key of its own and the first byte of
// every sequence.  When the bytes so far could still grow into a sequence,
// the decoder asks for more (used == 0); the caller waits a short while, and
// if nothing comes it asks again with timed_out set, and gets a lone Esc.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// DOS scan codes of the keys without a character code.
namespace scan {
inline constexpr unsigned char kBackTab = 15;  // Shift+Tab
inline constexpr unsigned char kAltW = 17;
inline constexpr unsigned char kF1 = 59;  // F2..F10 are 60..68
inline constexpr unsigned char kHome = 71;
inline constexpr unsigned char kUp = 72;
inline constexpr unsigned char kPgUp = 73;
inline constexpr unsigned char kLeft = 75;
inline constexpr unsigned char kRight = 77;
inline constexpr unsigned char kEnd = 79;
inline constexpr unsigned char kDown = 80;
inline constexpr unsigned char kPgDn = 81;
inline constexpr unsigned char kIns = 82;
inline constexpr unsigned char kDel = 83;
inline constexpr unsigned char kF11 = 133;
inline constexpr unsigned char kF12 = 134;
}  // namespace scan

// The codes one key gives: none (a sequence that means nothing here), one
// character code, or 0 and a scan code.
struct KeyCodes {
  std::array<unsigned char, 2> code{};
  int count = 0;
  static KeyCodes None() { return {}; }
  static KeyCodes Char(unsigned char c) { return {{c, 0}, 1}; }
  static KeyCodes Extended(unsigned char scan) { return {{0, scan}, 2}; }
  friend bool operator==(const KeyCodes&, const KeyCodes&) = default;
};

class KeyDecoder {
 public:
  struct Result {
    std::size_t used = 0;  // 0: may be the start of a longer sequence
    KeyCodes key;
  };

  // Knows the sequences of xterm and its kin, rxvt, the Linux console,
  // screen and tmux, in both cursor-key modes.
  KeyDecoder();

  // A terminal's own sequence for a key (from its terminfo entry); it wins
  // over the built-in ones.
  void Add(std::string_view sequence, KeyCodes key);
  // Bytes 128-255 as UTF-8 (a character with a code page 437 glyph gives
  // that byte, others nothing), or as codes of their own.
  void SetUtf8(bool utf8) { utf8_ = utf8; }

  // The next key at the front of bytes (not empty).  timed_out: no more
  // bytes came within the short wait, so what is there is all there is.
  Result Decode(std::string_view bytes, bool timed_out) const;

 private:
  Result DecodeEscape(std::string_view bytes, bool timed_out) const;
  Result DecodeUtf8(std::string_view bytes, bool timed_out) const;

  std::vector<std::pair<std::string, KeyCodes>> table_;
  bool utf8_ = false;
};

// The scan code of Alt with this letter or digit, or 0.
unsigned char AltScanCode(unsigned char c);

}  // namespace plat
