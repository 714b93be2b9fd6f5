#include "platform/stdstreams.h"

#include <unistd.h>

namespace plat {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void SetConsoleBuffering() {
  if (IsTerminal(stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

}  // namespace plat
