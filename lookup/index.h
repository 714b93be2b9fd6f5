// PCBoard's file-name index, as far as a lookup reads it, and the lookup.
//
// The index is raw bytes, every number an unsigned 16-bit word, low byte
// first: a 128-byte header (word 0 the number N of name records, words 1 to
// 26 the record numbers at which the names of 'A' to 'Z' begin), then N name
// records of 13 bytes (8 name, 3 extension, 2 path number), then the path
// records of 64 bytes.  Names whose first character lies below 'A' come
// before the 'A' names, those above 'Z' after the 'Z' names.
//
// A lookup reads the header once, positions the stream once, and reads the
// names of the key's letter range one record after another; a match costs
// one more positioning and one path record.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace lookup {

inline constexpr std::uint32_t HEADER_SIZE = 128;
inline constexpr std::uint32_t NAME_RECORD_SIZE = 13;
inline constexpr std::uint32_t PATH_RECORD_SIZE = 64;
inline constexpr std::uint16_t NO_PATH = 65535;

// The header's words 0 to 26; the rest of the header carries nothing a
// lookup uses.
struct IndexHeader {
  std::array<std::uint16_t, 27> words{};
};

IndexHeader ParseHeader(const std::array<unsigned char, HEADER_SIZE>& bytes);

// The records to scan for a key: count is signed, and 0 or below scans none.
struct LetterRange {
  std::uint16_t first = 0;
  std::int16_t count = 0;
};

// The 12-character key of a file name: name part filled out to 8 with blanks,
// '.', extension filled out to 3.  Letters keep their case.  A name part
// longer than 8 is cut at 8 and the extension still taken after the dot, as
// DOS itself reads such a name.
std::string MakeSearchKey(std::string_view file_name);

// The range of name records that holds the names beginning with `first`.
LetterRange FindLetterRange(const IndexHeader& header, char first);

enum class Answer {
  Path,      // path holds the directory of the first matching name
  NoMatch,   // no record of the range matches, or the match has no path
  BadIndex,  // the index cannot be opened, or ends before what the lookup needs
};

struct LookupResult {
  Answer answer = Answer::NoMatch;
  std::string path;  // at most PATH_RECORD_SIZE characters
};

// Looks file_name up in the index read from `index`.  The stream is left
// open; nothing of it is read before the header or beyond what the answer
// needs.
LookupResult FindFilePath(std::istream& index, std::string_view file_name);

// Opens the index for reading, shared deny-none so that the board may go on
// reading and writing it; nullptr when it cannot be opened.
std::unique_ptr<std::istream> OpenIndex(const std::string& path);

}  // namespace lookup
