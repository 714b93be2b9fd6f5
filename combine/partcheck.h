// A part file looked at before it is used, and the parts after a bad one
// checked without copying them, so that the caller learns of every part to
// fetch again at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "combine/control.h"
#include "platform/fileinfo.h"

namespace combine {

struct PartState {
  enum Kind {
    kGood,
    kMissing,     // not there, or empty while its length is not 0
    kWrongSize,   // actual bytes instead of the recorded length
    kNotUsable,   // there, but not an ordinary file (file_kind)
    kUnreadable,  // there, but it cannot be read (err)
    kBadCrc,      // read whole, its check value differs
  } kind = kGood;
  std::int64_t actual = 0;
  plat::FileInfo::Kind file_kind = plat::FileInfo::kRegular;
  int err = 0;
};

// Presence, kind and size of the part file, without opening it.  A part of
// length 0 may be absent.
PartState LookAtPart(const std::string& FPart, const PartEntry& e);

// LookAtPart, then the part read whole for its check value.
PartState CheckPart(const std::string& FPart, const PartEntry& e);

// What is wrong, in a few words: "missing", "failed CRC check", ...
std::string Describe(const PartState& state, const PartEntry& e);

// A name from a file or from a folder listing as it may be shown on a
// terminal: control characters (C0, DEL, C1) and bytes that are not UTF-8
// become '?', so no name can act as a terminal control sequence.
std::string Printable(std::string_view name);

}  // namespace combine
