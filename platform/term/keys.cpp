#include "platform/term/keys.h"

#include "platform/term/cp437.h"

namespace plat {
namespace {

constexpr unsigned char kEsc = 27;

// The key of a complete CSI (ESC [) or SS3 (ESC O) sequence with the given
// parameter bytes and final byte.  Modifiers (ESC [ 1 ; 5 A for Ctrl+Up) are
// dropped: the key is what counts.  Sequences that mean nothing here (mouse
// reports, focus events, keys the PC has not got) give no key at all.
KeyCodes CsiKey(unsigned char intro, std::string_view params, unsigned char final) {
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return KeyCodes::None();  // private
  int n = 0;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 1000) return KeyCodes::None();
  }
  switch (final) {
    case 'A': return KeyCodes::Extended(scan::kUp);
    case 'B': return KeyCodes::Extended(scan::kDown);
    case 'C': return KeyCodes::Extended(scan::kRight);
    case 'D': return KeyCodes::Extended(scan::kLeft);
    case 'H': return KeyCodes::Extended(scan::kHome);
    case 'F': return KeyCodes::Extended(scan::kEnd);
    case 'Z': return KeyCodes::Extended(scan::kBackTab);
    case 'P': return KeyCodes::Extended(scan::kF1);
    case 'Q': return KeyCodes::Extended(scan::kF1 + 1);
    case 'R': return KeyCodes::Extended(scan::kF1 + 2);
    case 'S': return KeyCodes::Extended(scan::kF1 + 3);
    default: break;
  }
  if (intro == '[' && final == '~') {
    switch (n) {
      case 1: case 7: return KeyCodes::Extended(scan::kHome);
      case 2: return KeyCodes::Extended(scan::kIns);
      case 3: return KeyCodes::Extended(scan::kDel);
      case 4: case 8: return KeyCodes::Extended(scan::kEnd);
      case 5: return KeyCodes::Extended(scan::kPgUp);
      case 6: return KeyCodes::Extended(scan::kPgDn);
      case 23: return KeyCodes::Extended(scan::kF11);
      case 24: return KeyCodes::Extended(scan::kF12);
      default: break;
    }
    if (n >= 11 && n <= 15) return KeyCodes::Extended(static_cast<unsigned char>(scan::kF1 + n - 11));
    if (n >= 17 && n <= 21) return KeyCodes::Extended(static_cast<unsigned char>(scan::kF1 + 5 + n - 17));
    return KeyCodes::None();
  }
  if (intro == 'O') {  // the numeric keypad in application mode
    if (final == 'M') return KeyCodes::Char('\r');
    if (final >= 'p' && final <= 'y') return KeyCodes::Char(static_cast<unsigned char>('0' + final - 'p'));
    switch (final) {
      case 'j': return KeyCodes::Char('*');
      case 'k': return KeyCodes::Char('+');
      case 'l': return KeyCodes::Char(',');
      case 'm': return KeyCodes::Char('-');
      case 'n': return KeyCodes::Char('.');
      case 'o': return KeyCodes::Char('/');
      case 'X': return KeyCodes::Char('=');
      default: break;
    }
  }
  return KeyCodes::None();
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

unsigned char AltScanCode(unsigned char c) {
  // The letter rows of the PC keyboard: Q is 16, A is 30, Z is 44.
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr unsigned char kFirst[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r) {
    std::size_t at = kRows[r].find(static_cast<char>(c));
    if (at != std::string_view::npos) return static_cast<unsigned char>(kFirst[r] + at);
  }
  if (c >= '1' && c <= '9') return static_cast<unsigned char>(120 + c - '1');
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

KeyDecoder::KeyDecoder() {
  // What the general CSI and SS3 rules cannot read: the Linux console's
  // F1-F5 end in a letter after a second '['.
  for (int i = 0; i < 5; ++i) {
    std::string seq = "\x1b[[";
    seq += static_cast<char>('A' + i);
    table_.emplace_back(seq, KeyCodes::Extended(static_cast<unsigned char>(scan::kF1 + i)));
  }
}

void KeyDecoder::Add(std::string_view sequence, KeyCodes key) {
  if (sequence.size() < 2 || static_cast<unsigned char>(sequence[0]) != kEsc) return;
  for (auto& [seq, codes] : table_) {
    if (seq == sequence) {
      codes = key;
      return;
    }
  }
  table_.emplace_back(sequence, key);
}

KeyDecoder::Result KeyDecoder::Decode(std::string_view bytes, bool timed_out) const {
  if (bytes.empty()) return {};
  auto b = static_cast<unsigned char>(bytes[0]);
  if (b == kEsc) return DecodeEscape(bytes, timed_out);
  if (b == 0) return {1, KeyCodes::Extended(3)};  // Ctrl+@ (Ctrl+Space), as the PC gives it
  if (b == 127) return {1, KeyCodes::Char(8)};    // the Backspace key of most terminals
  if (b < 128 || !utf8_) return {1, KeyCodes::Char(b)};
  return DecodeUtf8(bytes, timed_out);
}

KeyDecoder::Result KeyDecoder::DecodeEscape(std::string_view bytes, bool timed_out) const {
  // The terminal's own sequences first, the longest that matches.
  const KeyCodes* best = nullptr;
  std::size_t best_len = 0;
  bool may_grow = false;
  for (const auto& [seq, codes] : table_) {
    if (StartsWith(bytes, seq)) {
      if (seq.size() > best_len) best = &codes, best_len = seq.size();
    } else if (StartsWith(seq, bytes)) {
      may_grow = true;
    }
  }
  const Result lone_esc{1, KeyCodes::Char(kEsc)};
  if (may_grow) return timed_out ? lone_esc : Result{};
  if (best) return {best_len, *best};

  if (bytes.size() == 1) return timed_out ? lone_esc : Result{};
  auto intro = static_cast<unsigned char>(bytes[1]);
  if (intro == '[' || intro == 'O') {
    std::size_t i = 2;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;  // parameters
    std::size_t params_end = i;
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;  // intermediates
    if (i == bytes.size()) {
      // Unfinished.  A sequence this long is not a key: give up on it.
      if (!timed_out && bytes.size() < 32) return {};
      return lone_esc;
    }
    auto final = static_cast<unsigned char>(bytes[i]);
    if (final < 0x40 || final > 0x7E) return lone_esc;
    return {i + 1, CsiKey(intro, bytes.substr(2, params_end - 2), final)};
  }
  if (unsigned char alt = AltScanCode(intro)) return {2, KeyCodes::Extended(alt)};
  return lone_esc;
}

KeyDecoder::Result KeyDecoder::DecodeUtf8(std::string_view bytes, bool timed_out) const {
  auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t n;
  char32_t u;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2, u = lead & 0x1Fu;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3, u = lead & 0x0Fu;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4, u = lead & 0x07u;
  else return {1, KeyCodes::None()};
  for (std::size_t i = 1; i < n; ++i) {
    if (i == bytes.size()) return timed_out ? Result{i, KeyCodes::None()} : Result{};
    auto c = static_cast<unsigned char>(bytes[i]);
    if ((c & 0xC0) != 0x80) return {i, KeyCodes::None()};
    u = (u << 6) | (c & 0x3Fu);
  }
  if (auto b = UnicodeToCp437High(u)) return {n, KeyCodes::Char(*b)};
  return {n, KeyCodes::None()};
}

}  // namespace plat
