#include "lookup/index.h"

#include <algorithm>

#include "platform/share.h"
#include "platform/stream.h"

namespace lookup {
namespace {

constexpr std::size_t KEY_NAME = 8;  // name part of a key, and of a record
constexpr std::size_t KEY_EXT = 3;
constexpr std::size_t KEY_SIZE = KEY_NAME + 1 + KEY_EXT;

char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::uint16_t Word(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The characters of a fixed field up to its first NUL.
std::string_view FieldText(const unsigned char* p, std::size_t width) {
  const auto* chars = reinterpret_cast<const char*>(p);
  return {chars, static_cast<std::size_t>(std::find(chars, chars + width, '\0') - chars)};
}

// Does the name record spell the key?  The rebuilt name (name field to its
// first NUL, '.', extension field to its first NUL) can only be 12 long when
// neither field holds a NUL, so the fields are compared in place.  Only the
// letters are compared without regard to case.
bool RecordMatches(const std::array<unsigned char, NAME_RECORD_SIZE>& record, std::string_view key) {
  for (std::size_t i = 0; i < KEY_NAME + KEY_EXT; ++i) {
    const char c = static_cast<char>(record[i]);
    const char k = key[i < KEY_NAME ? i : i + 1];
    if (c == '\0' || UpperCase(c) != UpperCase(k)) return false;
  }
  return true;
}

// Straight from the stream's buffer: a record is too small to pay for the
// stream's bookkeeping on every read.
bool ReadExactly(std::istream& in, unsigned char* p, std::size_t n) {
  const auto want = static_cast<std::streamsize>(n);
  return in.rdbuf() != nullptr && in.rdbuf()->sgetn(reinterpret_cast<char*>(p), want) == want;
}

}  // namespace

IndexHeader ParseHeader(const std::array<unsigned char, HEADER_SIZE>& bytes) {
  IndexHeader header;
  for (std::size_t i = 0; i < header.words.size(); ++i) header.words[i] = Word(&bytes[2 * i]);
  return header;
}

std::string MakeSearchKey(std::string_view file_name) {
  std::string key(KEY_SIZE, ' ');
  std::size_t dot = file_name.find('.');
  std::string_view name = file_name.substr(0, std::min(dot, file_name.size()));
  std::copy_n(name.begin(), std::min(name.size(), KEY_NAME), key.begin());
  key[KEY_NAME] = '.';
  if (dot != std::string_view::npos) {
    std::string_view ext = file_name.substr(dot + 1);
    std::copy_n(ext.begin(), std::min(ext.size(), KEY_EXT), key.begin() + KEY_NAME + 1);
  }
  return key;
}

LetterRange FindLetterRange(const IndexHeader& header, char first) {
  const auto& w = header.words;
  const int r = std::clamp(static_cast<unsigned char>(UpperCase(first)) - 64, 0, 26);
  // The range runs from its start to the next letter word that differs; for
  // range 0 the start is record 0 and the end the first letter word not 0.
  const std::uint16_t start = (r == 0) ? 0 : w[static_cast<std::size_t>(r)];
  std::uint16_t end = w[0];
  for (std::size_t k = static_cast<std::size_t>(r) + 1; k <= 26; ++k) {
    if (w[k] != start) {
      end = w[k];
      break;
    }
  }
  // The count is a signed 16-bit number, so a range that ends below its
  // start, or holds 32768 records or more, reads as negative.
  return {start, static_cast<std::int16_t>(static_cast<std::uint16_t>(end - start))};
}

LookupResult FindFilePath(std::istream& index, std::string_view file_name) {
  std::array<unsigned char, HEADER_SIZE> head{};
  if (!ReadExactly(index, head.data(), head.size())) return {Answer::BadIndex, {}};
  const IndexHeader header = ParseHeader(head);
  const std::string key = MakeSearchKey(file_name);
  const LetterRange range = FindLetterRange(header, key[0]);
  if (range.count <= 0) return {Answer::NoMatch, {}};

  if (!index.seekg(HEADER_SIZE + NAME_RECORD_SIZE * std::uint32_t{range.first})) return {Answer::BadIndex, {}};
  std::array<unsigned char, NAME_RECORD_SIZE> record{};
  std::uint16_t path_number = NO_PATH;
  bool matched = false;
  for (int i = 0; i < range.count && !matched; ++i) {
    if (!ReadExactly(index, record.data(), record.size())) return {Answer::BadIndex, {}};
    if (RecordMatches(record, key)) {
      matched = true;
      path_number = Word(&record[KEY_NAME + KEY_EXT]);
    }
  }
  if (!matched || path_number == NO_PATH) return {Answer::NoMatch, {}};

  const std::uint32_t at = HEADER_SIZE + NAME_RECORD_SIZE * std::uint32_t{header.words[0]} +
                           PATH_RECORD_SIZE * std::uint32_t{path_number};
  std::array<unsigned char, PATH_RECORD_SIZE> path{};
  if (!index.seekg(at) || !ReadExactly(index, path.data(), path.size())) return {Answer::BadIndex, {}};
  return {Answer::Path, std::string(FieldText(path.data(), path.size()))};
}

std::unique_ptr<std::istream> OpenIndex(const std::string& path) {
  plat::File file;
  if (plat::OpenShared(path, plat::OpenFor::Read, plat::ShareMode::DenyNone, file) != 0) return nullptr;
  return std::make_unique<plat::FileReadStream>(std::move(file));
}

}  // namespace lookup
