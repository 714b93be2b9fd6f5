#include "lookup/result.h"

namespace lookup {

std::string ResultLine(const LookupResult& result) {
  if (result.answer == Answer::Path) return result.path + "\r\n";
  return "No matches\n";
}

std::string TextModeBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace lookup
