// Line input from the standard input, the same on every host.
#include <cstdio>

#include "platform/stdstreams.h"

namespace plat {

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
