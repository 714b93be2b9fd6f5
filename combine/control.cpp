#include "combine/control.h"

#include <cstdio>
#include <limits>

#include "platform/dosname.h"

namespace combine {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsWord(char c) { return IsBlank(c) || c == '\r' || c == '\n'; }

// Does the first word of line 1 end at index i?  At a blank, a tab or the
// line end (LF, or CR before LF or at the end of the file).  A CR anywhere
// else is inside the name, where it is refused with the other control
// characters: printed, it would send the cursor back over the name.
bool EndsName(std::string_view line, std::size_t i) {
  if (line[i] != '\r') return EndsWord(line[i]);
  return i + 1 == line.size() || line[i + 1] == '\n';
}

// Hands out the lines of the file one at a time, each with its line end.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : rest_(bytes) {}

  // The next line, or false at the end of the file.  A line longer than
  // room (its line end included) is an error rather than two lines.
  bool Next(std::size_t room, std::string_view& line, std::string& error) {
    ++number_;
    if (rest_.empty()) {
      error = "line " + std::to_string(number_) + ": missing; the file ends too soon";
      return false;
    }
    std::size_t end = rest_.find('\n');
    std::size_t len = (end == std::string_view::npos) ? rest_.size() : end + 1;
    if (len > room) {
      error = "line " + std::to_string(number_) + ": longer than " + std::to_string(room - 2) +
              " characters";
      return false;
    }
    line = rest_.substr(0, len);
    rest_.remove_prefix(len);
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view rest_;
  int number_ = 0;
};

// A decimal integer after blanks and tabs, with an optional sign; the rest of
// the line is ignored.  Values beyond +-2^40 stick there, out of every range.
bool ParseNumber(std::string_view line, std::int64_t& value) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  std::size_t digits = 0;
  std::int64_t v = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
    if (v <= (std::int64_t{1} << 40)) v = v * 10 + (line[i] - '0');
  }
  if (digits == 0) return false;
  value = negative ? -v : v;
  return true;
}

std::string LineError(int line, const char* what) { return "line " + std::to_string(line) + ": " + what; }

}  // namespace

std::optional<int> ControlCharacterIn(std::string_view name) {
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return byte;
  }
  return std::nullopt;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos;
}

std::string PartName(std::string_view FName, int k) {
  std::string FPart(FName.substr(0, FName.rfind('.') + 1));
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.03d", k);
  return FPart + digits;
}

bool ReadControlFile(std::string_view bytes, ControlFile& out, std::string& error) {
  LineReader lines(bytes);
  std::string_view line;

  if (!lines.Next(kNameLineRoom, line, error)) return false;
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !EndsName(line, end)) ++end;
  std::string FName(line.substr(start, end - start));
  if (FName.empty()) return error = LineError(1, "no target file name"), false;
  if (auto bad = ControlCharacterIn(FName)) {
    error = LineError(1, "the target name holds a control character (byte ") + std::to_string(*bad) + ")";
    return false;
  }
  if (!IsPlainName(FName))
    return error = LineError(1, "the target name must be a plain file name in this folder"), false;
  if (FName.rfind('.') == std::string::npos)
    return error = LineError(1, "the target name has no extension"), false;

  std::int64_t value = 0;
  if (!lines.Next(kNumberLineRoom, line, error)) return false;
  if (!ParseNumber(line, value)) return error = LineError(2, "the number of parts is not a number"), false;
  if (value > kMaxParts) return error = LineError(2, "more than 999 parts"), false;
  if (value < std::numeric_limits<std::int16_t>::min())
    return error = LineError(2, "the number of parts is out of range"), false;
  std::int16_t Parts = static_cast<std::int16_t>(value);

  std::vector<PartEntry> entries;
  for (int k = 1; k <= Parts; ++k) {
    PartEntry entry;
    if (!lines.Next(kNumberLineRoom, line, error)) return false;
    if (!ParseNumber(line, value)) return error = LineError(lines.number(), "the offset is not a number"), false;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
      return error = LineError(lines.number(), "the offset is out of range"), false;
    entry.offset = static_cast<std::int32_t>(value);

    if (!lines.Next(kNumberLineRoom, line, error)) return false;
    if (!ParseNumber(line, value)) return error = LineError(lines.number(), "the length is not a number"), false;
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max())
      return error = LineError(lines.number(), "the length is out of range"), false;
    entry.length = static_cast<std::int32_t>(value);

    if (!lines.Next(kNumberLineRoom, line, error)) return false;
    if (!ParseNumber(line, value))
      return error = LineError(lines.number(), "the check value is not a number"), false;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
      return error = LineError(lines.number(), "the check value is out of range"), false;
    entry.crc = static_cast<std::uint32_t>(value);  // modulo 2^32: both forms give one pattern
    entries.push_back(entry);
  }

  for (int k = 1; k <= Parts; ++k) {
    if (PartName(FName, k).size() > kMaxName)
      return error = LineError(1, "the target name is too long"), false;
    if (plat::SameDosName(PartName(FName, k), FName))
      return error = LineError(1, "the target name is the name of one of its own parts"), false;
  }
  if (FName.size() > kMaxName) return error = LineError(1, "the target name is too long"), false;

  out.FName = std::move(FName);
  out.Parts = Parts;
  out.entries = std::move(entries);
  return true;
}

}  // namespace combine
