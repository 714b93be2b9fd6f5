/*
 * Judges part files before and after use. LookAtPart decides from the file's kind and size alone,
 * and CheckPart adds a read of the whole part in 1 MiB blocks through FastCRC, starting from 0.
 * Describe puts a state in a few words for the list of parts to fetch again.
 */
#include "combine/partcheck.h"

#include <cerrno>
#include <vector>

#include "combine/crc32.h"
#include "platform/files.h"

namespace combine {

PartState LookAtPart(const std::string& FPart, const PartEntry& e) {
  PartState s;
  plat::FileInfo info = plat::Inspect(FPart, true);
  std::int64_t size = 0;
  if (info.kind == plat::FileInfo::kMissing) {
    // A link to nothing is as good as no file; a name that cannot even be
    // looked at is not missing.
    if (info.err != ENOENT) return {PartState::kUnreadable, 0, info.kind, info.err};
  } else if (info.kind != plat::FileInfo::kRegular) {
    return {PartState::kNotUsable, 0, info.kind, 0};
  } else {
    size = info.size;
  }
  // An absent part leaves size at 0, so it passes only when its recorded length is 0; a present
  // but empty one counts as missing. E.g. length 4096 with size 0 gives kMissing, with size 100
  // kWrongSize.
  if (size != e.length) return {size == 0 ? PartState::kMissing : PartState::kWrongSize, size, info.kind, 0};
  return s;
}

PartState CheckPart(const std::string& FPart, const PartEntry& e) {
  PartState s = LookAtPart(FPart, e);
  // A good part of length 0 is not opened: there is nothing to read.
  if (s.kind != PartState::kGood || e.length == 0) return s;
  plat::File In2;
  if (int err = plat::OpenRegular(FPart, In2)) return {PartState::kUnreadable, 0, plat::FileInfo::kRegular, err};
  std::vector<unsigned char> buf(1 << 20);
  std::uint32_t crc = 0;
  std::int64_t left = e.length;
  while (left > 0) {
    auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buf.size())));
    auto [got, err] = In2.Read(buf.data(), want);
    if (err != 0) return {PartState::kUnreadable, 0, plat::FileInfo::kRegular, err};
    // The file ended before the recorded length, so it shrank after LookAtPart; its length now is
    // reported.
    if (got == 0) return {PartState::kWrongSize, In2.Length().value, plat::FileInfo::kRegular, 0};
    crc = FastCRC(buf.data(), static_cast<std::size_t>(got), crc);
    left -= got;
  }
  if (crc != e.crc) s.kind = PartState::kBadCrc;
  return s;
}

std::string Describe(const PartState& state, const PartEntry& e) {
  switch (state.kind) {
    case PartState::kGood: return "good";
    case PartState::kMissing: return "missing";
    case PartState::kWrongSize:
      return "improper size, " + std::to_string(state.actual) + " bytes instead of " + std::to_string(e.length);
    case PartState::kNotUsable: return std::string("not a usable part (") + plat::KindText(state.file_kind) + ")";
    case PartState::kUnreadable: return "cannot be read (" + plat::ErrorText(state.err) + ")";
    case PartState::kBadCrc: return "failed CRC check";
  }
  return "";
}

std::string Printable(std::string_view name) {
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    auto c = static_cast<unsigned char>(name[i]);
    // The length of the UTF-8 sequence that c starts, and its code point.
    std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
    bool ok = len != 0 && i + len <= name.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto cc = static_cast<unsigned char>(name[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms, values past 0x10FFFF and surrogates are refused; e.g. C0 80 decodes to 0,
    // below kLeast[2] = 0x80, so it gives '?'.
    if (ok) ok = cp >= kLeast[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok) ok = cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp <= 0x9F);
    if (ok) {
      out.append(name.substr(i, len));
      i += len;
    } else {
      out += '?';
      // Only one byte is skipped, so the next byte is judged afresh and may start a valid
      // character.
      i += 1;
    }
  }
  return out;
}

}  // namespace combine
