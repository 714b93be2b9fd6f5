// The field editors over arbitrary key streams.  The first bytes choose the
// editor, the window, the field's place and width, the size of the
// caller's buffer and its first text; the rest are the keys (the in-memory
// screen gives Esc once they run out, so every edit ends).  The buffer sits
// between guard bytes, on the heap, so that a write past it shows twice:
// to the address sanitizer and to the guards.  Whatever the keys, the
// result ends within the field and the buffer, and the exit code is one of
// the eleven.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "screen/console.h"
#include "screen/field.h"
#include "screen/memory_screen.h"

namespace {

constexpr std::size_t kGuard = 16;
constexpr char kGuardByte = '\xA5';

// Cells of a field at (x, y) of width cells that fit in the window.
int Fits(const screen::Console& con, int x, int y, int width) {
  int w = con.win_right() - con.win_left() + 1, h = con.win_bottom() - con.win_top() + 1;
  if (x < 1 || y < 1 || x > w || y > h || width < 1) return 0;
  return std::min(width, w - x + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const int editor = data[0] % 3;
  const int left = 1 + data[1] % 40, top = 1 + data[2] % 20;
  const int x = data[3] % 90 - 2, y = data[4] % 30 - 2, width = data[5] % 90 - 2;
  const std::size_t buffer = data[6] % 100;
  const std::size_t initial = data[7] % 100;
  std::string_view rest(reinterpret_cast<const char*>(data) + 8, size - 8);
  std::string_view text_bytes = rest.substr(0, std::min(initial, rest.size()));
  std::string_view keys = rest.substr(text_bytes.size());

  screen::MemoryScreen out{keys};
  screen::Console con(out);
  if (data[1] & 0x80) con.Window(left, top, 80, 25);
  const int fits = Fits(con, x, y, width);

  if (editor == 2) {
    std::int16_t value = 0;
    std::memcpy(&value, text_bytes.data(), std::min<std::size_t>(text_bytes.size(), 2));
    const std::int16_t before = value;
    std::int16_t code = screen::EditNumber(con, x, y, width, value);
    if (code < screen::FIELD_PGDN || code > screen::FIELD_F2) std::abort();
    if (fits < 1) {
      if (value != before || code != screen::FIELD_ESCAPE) std::abort();
    } else {
      int largest = 1;
      for (int i = 0; i < fits && largest <= 32767; ++i) largest *= 10;
      if (value < 0 || value > std::min(largest - 1, 32767)) std::abort();
    }
    return 0;
  }

  std::vector<char> storage(buffer + 2 * kGuard, kGuardByte);
  std::memcpy(storage.data() + kGuard, text_bytes.data(), std::min(text_bytes.size(), buffer));
  std::span<char> text(storage.data() + kGuard, buffer);
  std::int16_t code = editor == 0 ? screen::EditText(con, x, y, width, text) : screen::EditTextF2(con, x, y, width, text);
  if (code < screen::FIELD_PGDN || code > screen::FIELD_F2) std::abort();
  if (editor == 0 && code == screen::FIELD_F2) std::abort();
  for (std::size_t i = 0; i < kGuard; ++i)
    if (storage[i] != kGuardByte || storage[kGuard + buffer + i] != kGuardByte) std::abort();
  if (buffer == 0) return 0;
  const void* nul = std::memchr(text.data(), '\0', text.size());
  if (nul == nullptr) std::abort();
  const auto length = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
  if (fits < 1 || buffer < 2) {
    if (code != screen::FIELD_ESCAPE) std::abort();
  } else if (length > std::min<std::size_t>(static_cast<std::size_t>(fits), buffer - 1)) {
    std::abort();
  }
  return 0;
}
