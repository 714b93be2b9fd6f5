// The index lookup over arbitrary index bytes and file names, in both
// layouts (byte 127 of the index picks one).  The first byte gives the
// length of the file name that follows it; the rest is the index.  The answer
// is one of the three and agrees with a model that reads the index as one
// block of bytes, a path fits a path record, and what peekrow would write
// from it is one of the result file's two forms.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "lookup/index.h"
#include "lookup/result.h"

namespace {

std::uint32_t Number(std::string_view bytes, std::uint64_t at, std::uint64_t width) {
  std::uint32_t n = 0;
  for (std::uint64_t i = 0; i < width; ++i)
    n |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return n;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The lookup as the index formats describe it, over the whole index held in
// memory: every record is checked to lie within the bytes before it is used,
// and an index shorter than the names its header counts is bad unless a
// path was found (which lies after them).
lookup::LookupResult Model(std::string_view index, const std::string& key) {
  using lookup::Answer;
  if (index.size() < 128) return {Answer::BadIndex, {}};
  const bool extended = index[127] != 0;
  const std::uint64_t width = extended ? 4 : 2;
  const std::uint64_t record = extended ? 19 : 13;
  const std::uint32_t count = Number(index, 0, width);
  std::uint32_t letters[26];
  for (std::uint64_t k = 0; k < 26; ++k) letters[k] = Number(index, width * (k + 1), width);

  int r = static_cast<unsigned char>(Upper(key[0])) - 64;
  r = r < 0 ? 0 : r > 26 ? 26 : r;
  const std::uint64_t start = r == 0 ? 0 : letters[r - 1];
  std::uint64_t end = count;
  for (int k = r; k < 26; ++k) {
    if (letters[k] > start) {
      end = letters[k];
      break;
    }
  }
  if (end > count) end = count;
  // No match is said only of an index that holds every name it counts.
  const lookup::LookupResult none =
      index.size() < 128 + record * count ? lookup::LookupResult{Answer::BadIndex, {}} : lookup::LookupResult{};

  for (std::uint64_t n = start; n < end; ++n) {
    const std::uint64_t at = 128 + record * n;
    if (at + record > index.size()) return {Answer::BadIndex, {}};
    bool same = true;
    for (std::uint64_t i = 0; i < 11 && same; ++i) {
      const char c = index[at + i];
      same = c != '\0' && Upper(c) == Upper(key[i < 8 ? i : i + 1]);
    }
    if (!same) continue;
    const std::uint32_t path = Number(index, at + 11, width);
    if (path == (extended ? 0xFFFFFFFFu : 0xFFFFu)) return none;
    const std::uint64_t path_at = 128 + record * count + std::uint64_t{64} * path;
    if (path_at + 64 > index.size()) return {Answer::BadIndex, {}};
    std::string_view text = index.substr(path_at, 64);
    return {Answer::Path, std::string(text.substr(0, text.find('\0')))};
  }
  return none;
}

}  // namespace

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
      if (found.path.size() > lookup::kPathRecordSize || found.path.find('\0') != std::string::npos) std::abort();
      if (index.find(found.path) == std::string::npos) std::abort();
      break;
    case lookup::Answer::NoMatch:
    case lookup::Answer::BadIndex:
      if (!found.path.empty()) std::abort();
      break;
    default:
      std::abort();
  }
  if (index.size() < lookup::kHeaderSize && found.answer != lookup::Answer::BadIndex) std::abort();
  const lookup::LookupResult model = Model(index, key);
  if (found.answer != model.answer || found.path != model.path) std::abort();

  std::string bytes = lookup::TextModeBytes(lookup::ResultLine(found));
  if (found.answer == lookup::Answer::Path) {
    if (bytes != lookup::TextModeBytes(found.path) + "\r\r\n") std::abort();
  } else if (bytes != "No matches\r\n") {
    std::abort();
  }
  return 0;
}
