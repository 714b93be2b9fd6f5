/*
 * Reads and builds the board's command list, a run of 64-byte records, each a NUL-padded 16-byte
 * command name followed by the path of the program it runs. RecordRuns is the one match rule, and
 * the three list walkers apply it record by record. FindCommand opens the list shared and only
 * reports. AppendCommand holds the list against others, looks again in what it read, then writes a
 * MakeCommandRecord record at the end.
 */
#include "install/cmdlist.h"

#include <algorithm>

#include "install/boardfile.h"
#include "platform/dirs.h"
#include "platform/dosname.h"
#include "platform/share.h"

namespace install {

std::string PpePath(std::string_view prefix) { return std::string(prefix) + std::string(kPpeName); }

bool RecordRuns(std::string_view record, std::string_view ppe) {
  bool has_drive = plat::DriveOf(ppe) != 0;
  // A block of 16 bytes or fewer yields an empty path; a short last block yields as much path as
  // it holds.
  std::string_view path = record.size() > kNameField ? record.substr(kNameField, kRecordSize - kNameField) : std::string_view{};
  path = path.substr(0, path.find('\0'));
  // With ppe "C:\PCB\TAVRIN.PPE", a stored "C:\PCB\TAVRIN.PPE" or "\PCB\TAVRIN.PPE" matches; the
  // form without the drive is tried only when ppe has one.
  return plat::SameDosName(path, ppe) || (has_drive && plat::SameDosName(path, ppe.substr(2)));
}

bool HasCommand(std::string_view list, std::string_view ppe) {
  bool present = false;
  // The loop runs while at is below the size, so a 130-byte list is checked as blocks at 0, 64 and
  // 128, the last only 2 bytes.
  for (std::size_t at = 0; at < list.size(); at += kRecordSize)
    if (RecordRuns(list.substr(at, kRecordSize), ppe)) present = true;
  return present;
}

std::vector<std::string> CommandsRunning(std::string_view list, std::string_view ppe) {
  std::vector<std::string> names;
  // Only whole records are visited here: in a 130-byte list the 2-byte tail at 128 is skipped.
  for (std::size_t at = 0; at + kRecordSize <= list.size(); at += kRecordSize) {
    std::string_view record = list.substr(at, kRecordSize);
    if (!RecordRuns(record, ppe)) continue;
    std::string_view name = record.substr(0, kNameField);
    names.emplace_back(name.substr(0, name.find('\0')));
  }
  return names;
}

std::string WithoutCommands(std::string_view list, std::string_view ppe) {
  std::string out;
  for (std::size_t at = 0; at < list.size(); at += kRecordSize) {
    std::string_view record = list.substr(at, kRecordSize);
    // A short tail never matches and is copied as it stands, so the result keeps the list's length
    // modulo 64.
    if (record.size() == kRecordSize && RecordRuns(record, ppe)) continue;
    out.append(record);
  }
  return out;
}

std::string CommandName(std::string_view typed) {
  std::string name(typed);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Blanks go first, then each character is upper-cased: "tavrin  " gives "TAVRIN".
  for (char& c : name) c = plat::DosUpper(c);
  return name;
}

bool UsableCommandName(std::string_view name) { return !name.empty() && name.find(' ') == std::string_view::npos; }

CommandRecord MakeCommandRecord(std::string_view name, std::string_view prefix) {
  // Value-initialized, so every byte not copied below stays NUL.
  CommandRecord record{};
  name = name.substr(0, std::min(name.size(), kNameField));
  std::copy(name.begin(), name.end(), record.begin());
  std::string path = PpePath(prefix).substr(0, kPathField);
  std::copy(path.begin(), path.end(), record.begin() + kNameField);
  return record;
}

namespace {

Failure Misaligned(const InstallState& st) {
  return Failure{"Error!  %s is not a whole number of 64-byte records; nothing was added\r\n\n", st.command_list};
}

}  // namespace

std::optional<Failure> PpePathTooLong(const InstallState& st) {
  std::string ppe = PpePath(st.prefix);
  // A prefix of "C:\PCB\" gives a 17-character path and passes; any prefix over kMaxPrefix (29
  // characters) fails.
  if (ppe.size() <= kMaxPpePath) return std::nullopt;
  return Failure{"Error!  The path %s is too long for the board's command list: a command record holds a path of at "
                 "most 39 characters\r\n\n",
                 ppe};
}

std::optional<Failure> FindCommand(const plat::DriveMap& drives, const InstallState& st, bool& present,
                                   std::string* host) {
  std::string content;
  plat::File f;
  if (auto failed = OpenBoardFile(drives, st, st.command_list, "Error!  Could not open %s\r\n\n", plat::OpenFor::Read,
                                  plat::ShareMode::DenyNone, f, host))
    return failed;
  if (int err = ReadRest(f, content)) return ReasonFailure("Error!  Could not read %s\r\n\n", st.command_list, err);
  // present is set before the alignment check, so a caller gets false together with the Misaligned
  // failure.
  present = HasCommand(content, PpePath(st.prefix));
  if (!present && content.size() % kRecordSize != 0) return Misaligned(st);
  return std::nullopt;
}

std::optional<Failure> AppendCommand(const plat::DriveMap& drives, InstallState& st, std::string_view name) {
  // Checked before opening, so a too-long prefix never takes the hold on the list.
  if (auto failed = PpePathTooLong(st)) return failed;
  std::string stored = CommandName(name);
  plat::File f;
  if (auto failed = OpenBoardFile(drives, st, st.command_list, "Error!  Could not open %s for output\r\n\n",
                                  plat::OpenFor::Read, plat::ShareMode::DenyReadWrite, f))
    return failed;
  // Reading to the end leaves the file positioned there for the record.
  std::string content;
  if (int err = ReadRest(f, content)) return ReasonFailure("Error!  Could not read %s\r\n\n", st.command_list, err);
  // Looked for again in what was read under the hold: another run may have
  // added it since it was looked for, and it is not added twice.
  if (HasCommand(content, PpePath(st.prefix))) {
    st.command_found_later = true;
    return std::nullopt;
  }
  // The record goes at content.size(), which must be a record boundary for the board to read it.
  if (content.size() % kRecordSize != 0) return Misaligned(st);
  CommandRecord record = MakeCommandRecord(stored, st.prefix);
  if (int err = f.WriteAll(record.data(), record.size())) {
    // Whatever part of the record went in is cut off again: the board
    // ignores a list that is not whole records.
    if (f.Truncate(static_cast<std::int64_t>(content.size())) != 0)
      return ReasonFailure("Error!  Could not write %s, and part of a record is left at its end\r\n\n", st.command_list,
                           err);
    return ReasonFailure("Error!  Could not write %s; nothing was added\r\n\n", st.command_list, err);
  }
  if (int err = f.Close()) return ReasonFailure("Error!  Could not write %s\r\n\n", st.command_list, err);
  // command_name and command_added are set only once Close has returned 0.
  st.command_name = stored;
  st.command_added = true;
  return std::nullopt;
}

}  // namespace install
