// PCBoard's file-name index, as far as a lookup reads it, and the lookup.
//
// The index is raw bytes, every number unsigned, low byte first.  Byte 127
// of its 128-byte header tells which of two layouts the rest follows:
//
//   classic (byte 127 = 0): the header holds the number N of name records
//     and the 26 record numbers at which the names of 'A' to 'Z' begin, all
//     16-bit words; a name record is 13 bytes (8 name, 3 extension, a 16-bit
//     path number).
//   extended (byte 127 not 0): the same header fields as 32-bit numbers; a
//     name record is 19 bytes (8 name, 3 extension, a 32-bit path number, a
//     32-bit file size).
//
// The N name records follow the header and the 64-byte path records follow
// the name records.  Names whose first character lies below 'A' come before
// the 'A' names, those above 'Z' after the 'Z' names; a letter without names
// repeats the number of the letter before it (0 when none before it has
// names), so a letter's range ends at the next larger number, or at N.
//
// A lookup reads the header once, positions the stream once, and reads the
// names of the key's letter range one record after another; a match costs
// one more positioning and one path record, no match one positioning and
// the last byte of the names (that the index holds them all).
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace lookup {

inline constexpr std::uint32_t kHeaderSize = 128;
inline constexpr std::uint32_t kLayoutByte = 127;  // 0: classic, anything else: extended
inline constexpr std::uint32_t kNameRecordSize = 13;
inline constexpr std::uint32_t kExtendedNameRecordSize = 19;
inline constexpr std::uint32_t kPathRecordSize = 64;
inline constexpr std::uint16_t kNoPath = 65535;                // a classic path number that names none
inline constexpr std::uint32_t kExtendedNoPath = 0xFFFFFFFF;  // the same in the extended layout

enum class Layout { Classic, Extended };

// What a lookup uses of the header.
struct IndexHeader {
  Layout layout = Layout::Classic;
  std::uint32_t count = 0;                  // N, the number of name records
  std::array<std::uint32_t, 26> letters{};  // first record of 'A' to 'Z'
};

IndexHeader ParseHeader(const std::array<unsigned char, kHeaderSize>& bytes);

// The size of one name record in the layout.
std::uint32_t NameRecordSize(Layout layout);

// The records to scan for a key: `count` of them from record `first`.
struct LetterRange {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// The 12-character key of a file name: name part filled out to 8 with blanks,
// '.', extension filled out to 3.  Letters keep their case.  A name part
// longer than 8 is cut at 8 and the extension still taken after the dot, as
// DOS itself reads such a name.
std::string MakeSearchKey(std::string_view file_name);

// The range of name records that holds the names beginning with `first`:
// range 0 (below 'A') from record 0, a letter from its own number; each up
// to the first larger number of a later letter, or to N.  A range never
// reaches past N (the path records lie there) and one whose start lies at or
// past its end is empty.
LetterRange FindLetterRange(const IndexHeader& header, char first);

enum class Answer {
  Path,      // path holds the directory of the first matching name
  NoMatch,   // no record of the range matches, or the match has no path
  BadIndex,  // the index cannot be opened, or ends before what the lookup needs
};

struct LookupResult {
  Answer answer = Answer::NoMatch;
  std::string path;  // at most kPathRecordSize characters
};

// Looks file_name up in the index read from `index`.  The stream is left
// open; nothing of it is read before the header or beyond what the answer
// needs.  An index that ends before the header, before a record the lookup
// reads, or (for an answer of no match) before the last name its header
// counts is a bad index: its bytes are never taken for an answer.
LookupResult FindFilePath(std::istream& index, std::string_view file_name);

// Opens the index (a host path) for reading, shared deny-none so that the
// board may go on reading and writing it; nullptr when it cannot be opened.
std::unique_ptr<std::istream> OpenIndex(const std::string& path);

}  // namespace lookup
