#include "lookup/index.h"

#include <algorithm>

#include "platform/dosname.h"
#include "platform/share.h"
#include "platform/stream.h"

namespace lookup {
namespace {

constexpr std::size_t kKeyName = 8;  // name part of a key, and of a record
constexpr std::size_t kKeyExt = 3;
constexpr std::size_t kKeySize = kKeyName + 1 + kKeyExt;

std::uint16_t Word(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t DoubleWord(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The characters of a fixed field up to its first NUL.
std::string_view FieldText(const unsigned char* p, std::size_t width) {
  const auto* chars = reinterpret_cast<const char*>(p);
  return {chars, static_cast<std::size_t>(std::find(chars, chars + width, '\0') - chars)};
}

// Does the name record spell the key?  The rebuilt name (name field to its
// first NUL, '.', extension field to its first NUL) can only be 12 long when
// neither field holds a NUL, so the fields are compared in place.  Only the
// letters are compared without regard to case.
bool RecordMatches(const unsigned char* record, std::string_view key) {
  for (std::size_t i = 0; i < kKeyName + kKeyExt; ++i) {
    const char c = static_cast<char>(record[i]);
    const char k = key[i < kKeyName ? i : i + 1];
    if (c == '\0' || plat::DosUpper(c) != plat::DosUpper(k)) return false;
  }
  return true;
}

// Straight from the stream's buffer: a record is too small to pay for the
// stream's bookkeeping on every read.
bool ReadExactly(std::istream& in, unsigned char* p, std::size_t n) {
  const auto want = static_cast<std::streamsize>(n);
  return in.rdbuf() != nullptr && in.rdbuf()->sgetn(reinterpret_cast<char*>(p), want) == want;
}

// Does the index hold all the name records that its header counts?  Its
// last byte is read to know.
bool HoldsAllNames(std::istream& in, std::uint64_t record_size, std::uint32_t count) {
  if (count == 0) return true;
  unsigned char last = 0;
  return in.seekg(static_cast<std::streamoff>(kHeaderSize + record_size * count - 1)) && ReadExactly(in, &last, 1);
}

}  // namespace

IndexHeader ParseHeader(const std::array<unsigned char, kHeaderSize>& bytes) {
  IndexHeader header;
  if (bytes[kLayoutByte] == 0) {
    header.count = Word(&bytes[0]);
    for (std::size_t k = 0; k < header.letters.size(); ++k) header.letters[k] = Word(&bytes[2 + 2 * k]);
  } else {
    header.layout = Layout::Extended;
    header.count = DoubleWord(&bytes[0]);
    for (std::size_t k = 0; k < header.letters.size(); ++k) header.letters[k] = DoubleWord(&bytes[4 + 4 * k]);
  }
  return header;
}

std::uint32_t NameRecordSize(Layout layout) {
  return layout == Layout::Classic ? kNameRecordSize : kExtendedNameRecordSize;
}

std::string MakeSearchKey(std::string_view file_name) {
  std::string key(kKeySize, ' ');
  std::size_t dot = file_name.find('.');
  std::string_view name = file_name.substr(0, std::min(dot, file_name.size()));
  std::copy_n(name.begin(), std::min(name.size(), kKeyName), key.begin());
  key[kKeyName] = '.';
  if (dot != std::string_view::npos) {
    std::string_view ext = file_name.substr(dot + 1);
    std::copy_n(ext.begin(), std::min(ext.size(), kKeyExt), key.begin() + kKeyName + 1);
  }
  return key;
}

LetterRange FindLetterRange(const IndexHeader& header, char first) {
  const int r = std::clamp(static_cast<unsigned char>(plat::DosUpper(first)) - 64, 0, 26);
  // Range 0 starts at record 0, a letter at its own number.  An empty letter
  // repeats the number before it, so the range ends at the first larger
  // number of a later letter; after the last letter with names, at N.
  const std::uint32_t start = (r == 0) ? 0 : header.letters[static_cast<std::size_t>(r - 1)];
  std::uint32_t end = header.count;
  for (std::size_t k = static_cast<std::size_t>(r); k < header.letters.size(); ++k) {
    if (header.letters[k] > start) {
      end = header.letters[k];
      break;
    }
  }
  // Records from N on are no names: the path records lie there.
  end = std::min(end, header.count);
  return {start, end > start ? end - start : 0};
}

LookupResult FindFilePath(std::istream& index, std::string_view file_name) {
  std::array<unsigned char, kHeaderSize> head{};
  if (!ReadExactly(index, head.data(), head.size())) return {Answer::BadIndex, {}};
  const IndexHeader header = ParseHeader(head);
  const std::string key = MakeSearchKey(file_name);
  const LetterRange range = FindLetterRange(header, key[0]);
  // Offsets in 64 bits: an extended index may reach past 4 GiB.
  const std::uint64_t record_size = NameRecordSize(header.layout);
  const bool classic = header.layout == Layout::Classic;
  // "No matches" is only said of an index that holds all the names its
  // header counts; a match proves it by the path record after the names.
  auto none = [&]() -> LookupResult {
    if (!HoldsAllNames(index, record_size, header.count)) return {Answer::BadIndex, {}};
    return {Answer::NoMatch, {}};
  };
  if (range.count == 0) return none();

  if (!index.seekg(static_cast<std::streamoff>(kHeaderSize + record_size * range.first))) return {Answer::BadIndex, {}};
  std::array<unsigned char, kExtendedNameRecordSize> record{};
  std::uint32_t path_number = 0;
  bool matched = false;
  for (std::uint32_t i = 0; i < range.count && !matched; ++i) {
    // Every record is read whole before it is looked at: a record cut short
    // by the end of the file is never matched with bytes of the one before.
    if (!ReadExactly(index, record.data(), record_size)) return {Answer::BadIndex, {}};
    if (RecordMatches(record.data(), key)) {
      matched = true;
      path_number = classic ? Word(&record[kKeyName + kKeyExt]) : DoubleWord(&record[kKeyName + kKeyExt]);
    }
  }
  if (!matched || path_number == (classic ? std::uint32_t{kNoPath} : kExtendedNoPath)) return none();

  const std::uint64_t at = kHeaderSize + record_size * header.count + std::uint64_t{kPathRecordSize} * path_number;
  std::array<unsigned char, kPathRecordSize> path{};
  if (!index.seekg(static_cast<std::streamoff>(at)) || !ReadExactly(index, path.data(), path.size()))
    return {Answer::BadIndex, {}};
  return {Answer::Path, std::string(FieldText(path.data(), path.size()))};
}

std::unique_ptr<std::istream> OpenIndex(const std::string& path) {
  plat::File file;
  if (plat::OpenShared(path, plat::OpenFor::Read, plat::ShareMode::DenyNone, file) != 0) return nullptr;
  return std::make_unique<plat::FileReadStream>(std::move(file));
}

}  // namespace lookup
