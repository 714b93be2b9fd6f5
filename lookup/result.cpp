/*
 * Works out where RESULT.~~~ goes and what bytes go in it: the folder comes from the path the
 * program was started by, and the answer line is then turned into DOS text-mode bytes.
 */
#include "lookup/result.h"

#include "platform/dirs.h"
#include "platform/self.h"

namespace lookup {

std::string ResultFolder(const std::string& invoked, const std::string& cwd, const std::string& path_list,
                         const std::string& program_path) {
  std::string used;
  auto sep = invoked.find_last_of(plat::kHostSeparators);
  if (sep != std::string::npos) {
    // Rooted means it starts with a separator, or, on a host with a second separator, has a drive
    // letter and a colon.
    const bool rooted = invoked.find_first_of(plat::kHostSeparators) == 0 ||
                        (invoked.size() > 2 && invoked[1] == ':' && plat::kHostSeparators[1] != '\0');
    used = rooted || cwd.empty() ? invoked : cwd + plat::kHostSeparators[0] + invoked;
  } else if (!invoked.empty()) {
    used = plat::SearchPathList(path_list, invoked, cwd).value_or("");
  }
  // A path that is not the running program (no match along path_list, or a name that found another
  // file) gives way to program_path.
  if (used.empty() || !plat::SameFile(used, program_path)) used = program_path;
  auto slash = used.find_last_of(plat::kHostSeparators);
  // No separator at all: the current folder, given as "." and a separator.
  return slash == std::string::npos ? std::string(".") + plat::kHostSeparators[0] : used.substr(0, slash + 1);
}

std::string ResultLine(const LookupResult& result) {
  if (result.answer == Answer::Path) return result.path + "\r\n";
  return "No matches\n";
}

std::string TextModeBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    // A CR goes before each LF, so "a\r\n" becomes "a\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace lookup
