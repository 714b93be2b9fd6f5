#include "platform/stdstreams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>

#include <cerrno>
#include <string>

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
  if (std::fwrite(lines.data(), 1, lines.size(), stream) != lines.size() || std::fflush(stream) != 0) return errno;
  return 0;
}

}  // namespace plat
