/*
 * Fills a failure's message: only the first "%s" is replaced, and a format without one comes back
 * unchanged.
 */
#include "install/state.h"

#include <cstring>

namespace install {

std::string FormatMessage(const char* format, const std::string& arg) {
  std::string text = format;
  auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

}  // namespace install
