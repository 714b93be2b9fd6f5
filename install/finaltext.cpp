#include "install/finaltext.h"

#include <vector>

#include "install/state.h"

namespace install {
namespace {

// row broken at blanks into pieces of at most width characters where it can be.
void AppendWrapped(std::string& out, std::string row, int width) {
  const auto w = static_cast<std::size_t>(width);
  while (width > 0 && row.size() > w) {
    const std::size_t indent = row.find_first_not_of(' ');
    std::size_t cut = row.rfind(' ', w);
    if (cut == std::string::npos || cut <= indent) {  // no blank to break at: the first word whole
      cut = row.find(' ', w);
      if (cut == std::string::npos) break;
    }
    out += row.substr(0, cut) + '\n';
    row.erase(0, cut + 1);
  }
  out += row + '\n';
}

}  // namespace

std::string HostText(std::string_view text, int width) {
  std::vector<std::string> rows(1);
  std::size_t row = 0, col = 0;
  for (char c : text) {
    if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      if (++row == rows.size()) rows.emplace_back();
    } else if (c == '\b') {
      if (col > 0) --col;
    } else if (c != '\a') {
      std::string& r = rows[row];
      if (r.size() <= col) r.resize(col + 1, ' ');
      r[col++] = c;
    }
  }
  // The row the cursor ends on counts only when something stands in it.
  if (rows.back().empty()) rows.pop_back();
  std::string out;
  for (std::string& r : rows) {
    r.erase(r.find_last_not_of(' ') + 1);
    AppendWrapped(out, std::move(r), width);
  }
  return out;
}

std::string FailureLine(std::string_view final_text) {
  std::string text = HostText(final_text, 0);
  std::size_t banner = text.find(kBanner);
  std::size_t start = banner == std::string::npos ? 0 : text.find('\n', banner);
  start = start == std::string::npos ? text.size() : text.find_first_not_of('\n', start);
  if (start == std::string::npos) return "";
  std::string line = text.substr(start, text.find('\n', start) - start);
  constexpr std::string_view kError = "Error!  ";
  if (line.starts_with(kError)) line.erase(0, kError.size());
  return line;
}

}  // namespace install
