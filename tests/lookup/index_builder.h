// Builds PCBoard file-name indexes for tests, in either layout: header, name
// records, path records, laid out byte for byte.  Large indexes are made at
// test time from a few lines (see Many()), never kept as files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace lookup_test {

struct NameRecord {
  std::string name;  // filled out with blanks to 8; may hold NULs
  std::string ext;   // filled out with blanks to 3
  std::uint32_t path = 0;  // cut to 16 bits in the classic layout
  std::uint32_t size = 0;  // the file's size, kept by the extended layout only
};

class IndexBuilder {
 public:
  IndexBuilder& Name(std::string name, std::string ext, std::uint32_t path, std::uint32_t size = 0) {
    names_.push_back({std::move(name), std::move(ext), path, size});
    return *this;
  }
  // n names "<prefix><number>.<ext>", the numbers counted from 0 and filled
  // out with zeros to the name's 8 characters, all in folder `path`.
  IndexBuilder& Many(const std::string& prefix, std::uint32_t n, const std::string& ext, std::uint32_t path) {
    const int digits = static_cast<int>(8 - std::min<std::size_t>(prefix.size(), 7));
    for (std::uint32_t i = 0; i < n; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%0*u", digits, static_cast<unsigned>(i));
      Name(prefix + number, ext, path, i);
    }
    return *this;
  }
  IndexBuilder& Path(std::string text) {
    paths_.push_back(std::move(text));
    return *this;
  }
  // The extended layout, with `id` (not 0) in byte 127.
  IndexBuilder& Extended(unsigned char id = 1) {
    id_ = id;
    return *this;
  }
  // Letter numbers for 'A' to 'Z' as given, instead of counted from the names.
  IndexBuilder& Letters(const std::array<std::uint32_t, 26>& numbers) {
    letters_ = numbers;
    return *this;
  }
  // The count as given, instead of the number of names.
  IndexBuilder& Count(std::uint32_t n) {
    count_ = n;
    return *this;
  }

  std::string Bytes() const {
    const bool extended = id_ != 0;
    const std::size_t width = extended ? 4 : 2;
    std::string out(128, '\0');
    out[127] = static_cast<char>(id_);
    Put(out, 0, count_.value_or(static_cast<std::uint32_t>(names_.size())), width);
    const auto letters = LetterNumbers();
    for (std::size_t k = 1; k <= 26; ++k) Put(out, width * k, letters[k - 1], width);
    out.reserve(out.size() + names_.size() * (extended ? 19 : 13) + paths_.size() * 64);
    for (const auto& r : names_) {
      out += Field(r.name, 8) + Field(r.ext, 3);
      Append(out, r.path, width);
      if (extended) Append(out, r.size, 4);
    }
    for (const auto& p : paths_) out += p.substr(0, 64) + std::string(64 - std::min<std::size_t>(p.size(), 64), '\0');
    return out;
  }

 private:
  static std::string Field(const std::string& s, std::size_t width) {
    return s.size() >= width ? s.substr(0, width) : s + std::string(width - s.size(), ' ');
  }
  static void Put(std::string& out, std::size_t at, std::uint32_t n, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out[at + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  }
  static void Append(std::string& out, std::uint32_t n, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  }
  // As the board's index maker counts them (the names are expected in index
  // order): the first record whose name begins with the letter, upper-cased;
  // for a letter without names the number of the letter before it, 0 for the
  // first ones.
  std::array<std::uint32_t, 26> LetterNumbers() const {
    if (letters_) return *letters_;
    std::array<std::uint32_t, 26> first{};
    std::array<bool, 26> has_names{};
    for (std::uint32_t i = static_cast<std::uint32_t>(names_.size()); i-- > 0;) {
      unsigned char c = names_[i].name.empty() ? 0 : static_cast<unsigned char>(names_[i].name[0]);
      if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
      if (c < 'A' || c > 'Z') continue;
      first[c - 'A'] = i;
      has_names[c - 'A'] = true;
    }
    for (std::size_t k = 0; k < 26; ++k)
      if (!has_names[k]) first[k] = k == 0 ? 0 : first[k - 1];
    return first;
  }

  std::vector<NameRecord> names_;
  std::vector<std::string> paths_;
  unsigned char id_ = 0;
  std::optional<std::array<std::uint32_t, 26>> letters_;
  std::optional<std::uint32_t> count_;
};

}  // namespace lookup_test
