#include "platform/stdstreams.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>

#include <cerrno>
#include <string>

#include "platform/consoletext.h"
#include "platform/win/host.h"

namespace plat {

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void SetConsoleBuffering() {
  if (IsTerminal(stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

void GuardStandardStreams() {
  // The C runtime keeps descriptors 0 to 2 for a program started without
  // them, but with no handle behind them (-1, or -2 for no console): they
  // are pointed at the null device.
  for (int fd = 0; fd <= 2; ++fd) {
    const std::intptr_t handle = _get_osfhandle(fd);
    if (handle != -1 && handle != -2) continue;
    int null = _open("NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (null >= 0 && null != fd) {
      _dup2(null, fd);
      _close(null);
    }
  }
}

int PutHostLines(std::FILE* stream, const std::string& text) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  if (int err = PutText(stream, lines); err != 0) return err;
  return std::fflush(stream) != 0 ? errno : 0;
}

int PutText(std::FILE* stream, std::string_view text) {
  const auto bytes = [&](std::string_view rest) {
    if (std::fwrite(rest.data(), 1, rest.size(), stream) != rest.size()) return errno != 0 ? errno : EIO;
    return 0;
  };
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return bytes(text);
  // A console: what the stream holds goes first, then the text as UTF-16,
  // a piece at a time (whole characters).  A piece the console refuses goes
  // through the stream as bytes, with the rest: what is lost then shows in
  // the stream's error state, as for a file.
  if (std::fflush(stream) != 0) return errno != 0 ? errno : EIO;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(text.size(), at + 4096);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u && end > at + 4096 - 4) --end;
    const std::u16string wide = ConsoleUtf16(text.substr(at, end - at));
    const auto* next = reinterpret_cast<const wchar_t*>(wide.data());
    std::size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, next, static_cast<DWORD>(left), &written, nullptr) || written == 0) {
        if (left == wide.size()) return bytes(text.substr(at));
        return EIO;  // part of a piece shown: the rest cannot be told apart in bytes
      }
      next += written;
      left -= written;
    }
    at = end;
  }
  return 0;
}

}  // namespace plat
