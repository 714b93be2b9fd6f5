#include "platform/stdstreams.h"

#include <io.h>

namespace plat {

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void SetConsoleBuffering() {
  if (IsTerminal(stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

}  // namespace plat
