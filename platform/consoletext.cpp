/*
 * Turns UTF-8 into UTF-16 for the console, formats printf-style text before handing it to PutText,
 * and decides whether the console is held open at exit.
 */
#include "platform/consoletext.h"

#include <cstdarg>
#include <vector>

namespace plat {

std::u16string ConsoleUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned lead = byte(i);
    // The length of the sequence and the least value it may stand for (a
    // smaller one is an overlong form).
    std::size_t length = 0;
    char32_t c = 0, least = 0;
    // Leads 0xC0, 0xC1, those above 0xF4 and stray continuation bytes 0x80 to 0xBF keep length 0,
    // so they count as invalid.
    if (lead < 0x80) {
      length = 1, c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07u, least = 0x10000;
    }
    // A sequence cut short by the end of the text is invalid.
    bool valid = length != 0 && i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0u) == 0x80;
      c = (c << 6) | (byte(i + k) & 0x3Fu);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates; for example, E0 80 80 decodes
    // to 0, which is below the least value of 0x800.
    valid = valid && c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    // One U+FFFD for the bad lead, and scanning goes on at the next byte, so E0 80 80 gives three
    // replacements.
    if (!valid) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      // Surrogate pair: for U+1F600, subtracting 0x10000 leaves 0xF600, which gives 0xD83D and
      // 0xDE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

namespace {

int PrintList(std::FILE* stream, const char* format, std::va_list args) PLAT_PRINTF_LIKE(2, 0);

int PrintList(std::FILE* stream, const char* format, std::va_list args) {
  std::va_list again;
  // vsnprintf uses up args, so a copy is kept for a second pass when the text does not fit in 256
  // bytes.
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  if (n < 0) {
    va_end(again);
    return -1;
  }
  std::string text;
  if (static_cast<std::size_t>(n) < sizeof small) {
    text.assign(small, static_cast<std::size_t>(n));
  } else {
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    text.assign(big.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
  // Returns the count vsnprintf gave, or -1 when formatting or PutText fails.
  return PutText(stream, text) == 0 ? n : -1;
}

}  // namespace

int PrintTo(std::FILE* stream, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int n = PrintList(stream, format, args);
  va_end(args);
  return n;
}

int Print(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int n = PrintList(stdout, format, args);
  va_end(args);
  return n;
}

bool HoldsConsoleAtExit(unsigned processes_on_console, bool input_is_console, bool output_shown) {
  return processes_on_console == 1 && input_is_console && output_shown;
}

}  // namespace plat
