/*
 * Compares a screen grid with a golden text file and, on request, rewrites that file. ReadGolden
 * splits the file into header lines, a legend keyed by (fg, bg) pair, and rows of characters and
 * colours. MatchesGolden renders the grid with that same legend and reports each row that differs.
 * When refreshing, a differing screen goes to Refresh, and the assertion still fails.
 */
#include "support/golden_screen.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "screen/memory_screen.h"

namespace testing_screen {
namespace {

constexpr std::size_t kRows = plat::kScreenRows;

struct Golden {
  std::vector<std::string> header;  // comments and legend lines, as written
  // Maps a colour pair (fg, bg) to its letter; when a pair is listed twice, the letter on its last
  // line wins.
  std::map<std::pair<int, int>, char> legend;
  std::vector<std::string> characters, colours;
};

// The file's parts; an empty string, or what is wrong with it.
std::string ReadGolden(const std::string& path, Golden& g) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  std::string line;
  auto next = [&] {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a checkout with CR LF
    return true;
  };
  // Every line before "characters" is kept verbatim so that Refresh can write it back; only lines
  // starting "colour " also feed the legend.
  while (next() && line != "characters") {
    g.header.push_back(line);
    if (!line.starts_with("colour ")) continue;
    // The first seven characters, "colour ", are skipped; anything after the letter and the two
    // numbers, such as a description, is ignored.
    std::istringstream words(line.substr(7));
    char letter = 0;
    int fg = -1, bg = -1;
    if (!(words >> letter >> fg >> bg)) return path + ": a colour line without letter, fg and bg: " + line;
    g.legend[{fg, bg}] = letter;
  }
  if (line != "characters") return path + ": no \"characters\" line";
  while (g.characters.size() < kRows && next()) g.characters.push_back(line);
  // The characters loop stops at kRows or at end of file, so a short characters section also fails
  // here, because next() finds nothing more.
  if (!next() || line != "colours") return path + ": not 25 rows of characters, then \"colours\"";
  while (g.colours.size() < kRows && next()) g.colours.push_back(line);
  if (g.colours.size() != kRows) return path + ": not 25 rows of colours";
  return {};
}

// Trailing blanks are dropped on both sides before characters are compared, so padding a golden
// row makes no difference.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The golden file rewritten to show `grid`: its comments and legend kept,
// a letter added for each colour pair the legend lacks.
void Refresh(const plat::Grid& grid, const std::string& path, Golden g) {
  // Each unknown pair gets the first free letter from 'a'; for example, with a and b taken it gets
  // c. A header line is appended so that someone can describe it. g is a copy, so the caller's
  // legend is untouched.
  for (const auto& row : grid)
    for (const plat::Cell& cell : row) {
      std::pair<int, int> pair{cell.fg, cell.bg};
      if (g.legend.contains(pair)) continue;
      char letter = 'a';
      auto taken = [&](char l) {
        for (const auto& [p, used] : g.legend)
          if (used == l) return true;
        return false;
      };
      while (letter < 'z' && taken(letter)) ++letter;
      g.legend[pair] = letter;
      g.header.push_back("colour " + std::string(1, letter) + " " + std::to_string(pair.first) + " " +
                         std::to_string(pair.second) + "   (new: say what it is)");
    }
  // The file is truncated and rewritten in the layout that ReadGolden expects.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : g.header) out << line << '\n';
  out << "characters\n";
  for (const std::string& row : screen::GridText(grid)) out << TrimRight(row) << '\n';
  out << "colours\n";
  for (const std::string& row : screen::GridColours(grid, g.legend)) out << row << '\n';
}

}  // namespace

testing::AssertionResult MatchesGolden(const plat::Grid& grid, const std::string& path) {
  Golden want;
  // Only the exact value "1" turns refreshing on.
  const bool refresh = [] {
    const char* v = std::getenv("TAVRIN_REFRESH_GOLDEN");
    return v != nullptr && std::string(v) == "1";
  }();
  // With refreshing on, a missing or malformed file is not fatal: whatever was parsed is kept and
  // absent rows compare as empty, which leads to a rewrite.
  if (std::string wrong = ReadGolden(path, want); !wrong.empty() && !refresh)
    return testing::AssertionFailure() << wrong;
  std::vector<std::string> text = screen::GridText(grid);
  std::vector<std::string> colours = screen::GridColours(grid, want.legend);
  std::ostringstream diff;
  for (std::size_t r = 0; r < kRows; ++r) {
    const std::string want_text = r < want.characters.size() ? TrimRight(want.characters[r]) : "";
    const std::string want_colours = r < want.colours.size() ? want.colours[r] : "";
    if (TrimRight(text[r]) != want_text)
      diff << "\ncharacters of row " << r + 1 << "\n  golden: |" << want_text << "|\n  screen: |"
           << TrimRight(text[r]) << "|";
    if (colours[r] != want_colours)
      diff << "\ncolours of row " << r + 1 << "\n  golden: |" << want_colours << "|\n  screen: |" << colours[r]
           << "|";
  }
  if (diff.str().empty()) return testing::AssertionSuccess();
  // A refresh still fails, so a rewritten file never passes unreviewed in the same run.
  if (refresh) {
    Refresh(grid, path, want);
    return testing::AssertionFailure() << "rewrote " << path << " (TAVRIN_REFRESH_GOLDEN=1): review it and run again"
                                       << diff.str();
  }
  return testing::AssertionFailure() << "the screen differs from " << path << diff.str();
}

}  // namespace testing_screen
