/*
 * Puts closed standard descriptors on /dev/null, buffers stdout by whether it is a terminal, and
 * writes text, returning 0 or an errno value.
 */
#include "platform/stdstreams.h"

#include "platform/consoletext.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace plat {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void SetConsoleBuffering() {
  if (IsTerminal(stdout))
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  else
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // F_GETFD fails only on a closed descriptor; an open one is left alone.
    if (fcntl(fd, F_GETFD) != -1) continue;
    int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // open takes the lowest free number, which is fd itself when the lower descriptors are open,
    // so then nothing needs moving.
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      ::close(null);
    }
  }
}

int PutHostLines(std::FILE* stream, const std::string& text) {
  if (std::fputs(text.c_str(), stream) < 0 || std::fflush(stream) != 0) return errno;
  return 0;
}

int PutText(std::FILE* stream, std::string_view text) {
  // A short write with errno unset is reported as EIO, so a failure never returns 0.
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return errno != 0 ? errno : EIO;
  return 0;
}

}  // namespace plat
