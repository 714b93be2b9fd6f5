#include "platform/stdstreams.h"

#include <unistd.h>

namespace plat {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void SetConsoleBuffering() {
  if (IsTerminal(stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

bool ReadInputLine(std::string& line) {
  line.clear();
  int c = 0;
  bool any = false;
  while ((c = std::getchar()) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

}  // namespace plat
