// Builds PCBoard file-name indexes for tests: header, name records, path
// records, laid out byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lookup_test {

struct NameRecord {
  std::string name;  // filled out with blanks to 8; may hold NULs
  std::string ext;   // filled out with blanks to 3
  std::uint16_t path = 0;
};

class IndexBuilder {
 public:
  IndexBuilder& Name(std::string name, std::string ext, std::uint16_t path) {
    names_.push_back({std::move(name), std::move(ext), path});
    return *this;
  }
  IndexBuilder& Path(std::string text) {
    paths_.push_back(std::move(text));
    return *this;
  }
  // Letter words 1 to 26 as given, instead of counted from the names.
  IndexBuilder& Letters(const std::array<std::uint16_t, 26>& words) {
    letters_ = words;
    return *this;
  }
  // Word 0 as given, instead of the number of names.
  IndexBuilder& Count(std::uint16_t n) {
    count_ = n;
    return *this;
  }

  std::string Bytes() const {
    std::string out(128, '\0');
    PutWord(out, 0, count_.value_or(static_cast<std::uint16_t>(names_.size())));
    for (std::size_t k = 1; k <= 26; ++k) PutWord(out, 2 * k, LetterWord(k));
    for (const auto& r : names_) {
      out += Field(r.name, 8) + Field(r.ext, 3);
      out += static_cast<char>(r.path & 0xFF);
      out += static_cast<char>(r.path >> 8);
    }
    for (const auto& p : paths_) out += p.substr(0, 64) + std::string(64 - std::min<std::size_t>(p.size(), 64), '\0');
    return out;
  }

 private:
  static std::string Field(const std::string& s, std::size_t width) {
    return s.size() >= width ? s.substr(0, width) : s + std::string(width - s.size(), ' ');
  }
  static void PutWord(std::string& out, std::size_t at, std::uint16_t w) {
    out[at] = static_cast<char>(w & 0xFF);
    out[at + 1] = static_cast<char>(w >> 8);
  }
  // The first record whose name begins at or above the letter 64 + k,
  // upper-cased: the names are expected in index order.
  std::uint16_t LetterWord(std::size_t k) const {
    if (letters_) return (*letters_)[k - 1];
    std::uint16_t n = 0;
    for (const auto& r : names_) {
      unsigned char c = r.name.empty() ? 0 : static_cast<unsigned char>(r.name[0]);
      if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
      if (c < 64 + k) ++n;
    }
    return n;
  }

  std::vector<NameRecord> names_;
  std::vector<std::string> paths_;
  std::optional<std::array<std::uint16_t, 26>> letters_;
  std::optional<std::uint16_t> count_;
};

}  // namespace lookup_test
