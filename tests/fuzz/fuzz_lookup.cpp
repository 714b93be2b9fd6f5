// The index lookup over arbitrary index bytes and file names.  The first
// byte gives the length of the file name that follows it; the rest is the
// index.  The answer is one of the three, a path fits a path record, and
// what peekrow would write from it is one of the result file's two forms.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "lookup/index.h"
#include "lookup/result.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view name = rest.substr(0, std::min<std::size_t>(data[0] % 24, rest.size()));
  std::string index(rest.substr(name.size()));

  std::string key = lookup::MakeSearchKey(name);
  if (key.size() != 12 || key[8] != '.') std::abort();

  std::istringstream in(index);
  lookup::LookupResult found = lookup::FindFilePath(in, name);
  switch (found.answer) {
    case lookup::Answer::Path:
      if (found.path.size() > lookup::PATH_RECORD_SIZE || found.path.find('\0') != std::string::npos) std::abort();
      if (index.find(found.path) == std::string::npos) std::abort();
      break;
    case lookup::Answer::NoMatch:
    case lookup::Answer::BadIndex:
      if (!found.path.empty()) std::abort();
      break;
    default:
      std::abort();
  }
  if (index.size() < lookup::HEADER_SIZE && found.answer != lookup::Answer::BadIndex) std::abort();

  std::string bytes = lookup::TextModeBytes(lookup::ResultLine(found));
  if (found.answer == lookup::Answer::Path) {
    if (bytes != lookup::TextModeBytes(found.path) + "\r\r\n") std::abort();
  } else if (bytes != "No matches\r\n") {
    std::abort();
  }
  return 0;
}
