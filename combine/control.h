// The control file that comes with the parts of a download, and the names of
// the part files.
//
// One value a line, read as raw bytes (CR LF and bare LF both end a line):
//   1          the target file's name: the first word of the line (up to a
//              blank, a tab or the line end)
//   2          the number of parts
//   then, for each part, three lines: its offset in the target, its length
//   in bytes, and its check value (signed or unsigned 32-bit form).
// Numbers are decimal, after optional blanks and tabs and a sign; the rest of
// a line is ignored, and so are lines after the last entry.
//
// The file comes from a remote board, so it is checked whole before anything
// is created: a line that breaks the layout, a name that could reach outside
// the current folder, a name holding a control character, or a target that
// would overwrite the control file or a part is refused with a message that
// names the line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace combine {

// Room for a line, counting its own CR and LF: 79 bytes for line 1, 39 for
// every later one.  Names are at most 79 characters.
inline constexpr std::size_t kNameLineRoom = 79;
inline constexpr std::size_t kNumberLineRoom = 39;
inline constexpr std::size_t kMaxName = 79;
inline constexpr int kMaxParts = 999;

struct PartEntry {
  std::int32_t offset = 0;
  std::int32_t length = 0;
  std::uint32_t crc = 0;
};

struct ControlFile {
  std::string FName;
  std::int16_t Parts = 0;
  std::vector<PartEntry> entries;  // one for each of parts 1..Parts
};

// Reads and checks the whole control file.  On a refusal gives false with
// error set to a one-line reason ("line 4: ...", no line end).
bool ReadControlFile(std::string_view bytes, ControlFile& out, std::string& error);

// The name of part k of FName: FName up to and including its last '.', then
// k in at least three digits.
std::string PartName(std::string_view FName, int k);

// The first control character in name (a byte below 32, or 127), if any.
// Such a name is never used or printed: a NUL would cut it short under the
// system's calls, and ESC, CR and the rest would reach the terminal as
// commands.
std::optional<int> ControlCharacterIn(std::string_view name);

// Is the target name one that stays in the current folder?  A name with a
// directory separator, a drive colon, or that is "." or "..", is not.
bool IsPlainName(std::string_view name);

}  // namespace combine
