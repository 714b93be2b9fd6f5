// DOS names as DOS compares them: the letters a to z read as A to Z, every
// other byte as it is.  The one comparison of names for all three programs
// and the layer's own name resolution.
#pragma once

#include <algorithm>
#include <string_view>

namespace plat {

// c with a to z made upper case; every other byte as it is.
constexpr char DosUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Do two DOS names name the same file (letters compared regardless of case)?
constexpr bool SameDosName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return DosUpper(x) == DosUpper(y); });
}

}  // namespace plat
