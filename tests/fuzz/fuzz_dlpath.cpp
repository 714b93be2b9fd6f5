// The download list rewrite over arbitrary list bytes.  The first byte picks
// the entry: one of a few DOS and host paths, or (odd first bytes) one made
// from the bytes up to the first line feed.  The new list is checked
// against a model written out here on its own: the old list's lines,
// trimmed, the empty ones dropped, the entry before the first "%" line or
// at the end, CR LF after each.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "install/config.h"
#include "install/dlpath.h"

namespace {

const char* const kEntries[] = {"C:\\DOORS\\DOWNLOAD", "C:\\DOORS\\DOWNLOAD\\", "\\TAVRIN\\DOWNLOAD",
                               "/srv/tavrin/DOWNLOAD", "D:\\A B\\DOWNLOAD"};

bool IsTrimmed(char c) { return c == '\r' || c == '\n' || c == ' '; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string download;
  if (data[0] & 1) {
    // A path of the board: printable, no blank, no "%" in front.
    std::size_t end = rest.find('\n');
    std::string_view first = rest.substr(0, end);
    for (char c : first.substr(0, 60))
      if (c > ' ' && c < 127) download += c;
    if (download.empty() || download[0] == '%') download = "C:\\X";
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  } else {
    download = kEntries[(data[0] >> 1) % std::size(kEntries)];
  }
  const std::string entry = install::DownloadEntry(download);
  const std::string out = install::RewriteDownloadList(rest, entry);

  // The model.
  std::vector<std::string> lines;
  for (std::string_view text = rest.substr(0, rest.find('\x1a')); !text.empty();) {
    std::size_t lf = text.find('\n');
    std::string line(text.substr(0, lf));
    text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
    while (!line.empty() && (IsTrimmed(line.back()))) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  std::size_t at = 0;
  while (at < lines.size() && lines[at][0] != '%') ++at;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
  std::string expected;
  for (const auto& line : lines) expected += line + "\r\n";
  if (out != expected) std::abort();

  // The new list holds the entry, so a second run would leave it alone.
  if (!install::HasDownloadEntry(out, entry)) std::abort();
  // A backup name always has room for ".BAK" and ends in it.
  if (auto backup = install::BackupPath(rest.substr(0, 80))) {
    if (backup->size() != std::min<std::size_t>(rest.size(), 80) || backup->substr(backup->size() - 4) != ".BAK")
      std::abort();
  }
  return 0;
}
