#include "install/cmdlist.h"

#include <algorithm>

#include "install/boardfile.h"
#include "platform/dirs.h"
#include "platform/share.h"

namespace install {

std::string PpePath(std::string_view prefix) { return std::string(prefix) + std::string(PPE_NAME); }

bool HasCommand(std::string_view list, std::string_view ppe) {
  bool has_drive = plat::DriveOf(ppe) != 0;
  bool present = false;
  for (std::size_t at = 0; at < list.size(); at += RECORD_SIZE) {
    std::string_view record = list.substr(at, RECORD_SIZE);
    std::string_view path = record.size() > NAME_FIELD ? record.substr(NAME_FIELD) : std::string_view{};
    path = path.substr(0, path.find('\0'));
    if (SameNoCase(path, ppe) || (has_drive && SameNoCase(path, ppe.substr(2)))) present = true;
  }
  return present;
}

CommandRecord MakeCommandRecord(std::string_view name, std::string_view prefix) {
  CommandRecord record{};
  name = name.substr(0, std::min(name.size(), NAME_FIELD));
  std::copy(name.begin(), name.end(), record.begin());
  std::string path = PpePath(prefix).substr(0, PATH_FIELD);
  std::copy(path.begin(), path.end(), record.begin() + NAME_FIELD);
  return record;
}

namespace {

Failure Misaligned(const InstallState& st) {
  return Failure{"Error!  %s is not a whole number of 64-byte records; nothing was added\r\n\n", st.command_list};
}

}  // namespace

std::optional<Failure> FindCommand(const plat::DriveMap& drives, const InstallState& st, bool& present) {
  std::string content;
  plat::File f;
  if (OpenBoardFile(drives, st.command_list, plat::OpenFor::Read, plat::ShareMode::DenyNone, f) != 0)
    return Failure{"Error!  Could not open CMD.LST\r\n\n", ""};
  if (!ReadRest(f, content)) return Failure{"Error!  Could not read %s\r\n\n", st.command_list};
  present = HasCommand(content, PpePath(st.prefix));
  if (!present && content.size() % RECORD_SIZE != 0) return Misaligned(st);
  return std::nullopt;
}

std::optional<Failure> AppendCommand(const plat::DriveMap& drives, InstallState& st, std::string_view name) {
  if (st.prefix.size() > MAX_PREFIX)
    return Failure{"Error!  The install folder %s is too long for a command record\r\n\n", st.prefix};
  plat::File f;
  if (OpenBoardFile(drives, st.command_list, plat::OpenFor::Read, plat::ShareMode::DenyReadWrite, f) != 0)
    return Failure{"Error!  Could not open %s for output\r\n\n", st.command_list};
  // Reading to the end leaves the file positioned there for the record.
  std::string content;
  if (!ReadRest(f, content)) return Failure{"Error!  Could not read %s\r\n\n", st.command_list};
  if (content.size() % RECORD_SIZE != 0) return Misaligned(st);
  CommandRecord record = MakeCommandRecord(name, st.prefix);
  if (f.WriteAll(record.data(), record.size()) != 0) {
    plat::TruncateFile(f, static_cast<std::int64_t>(content.size()));
    return Failure{"Error!  Could not write %s; nothing was added\r\n\n", st.command_list};
  }
  if (f.Close() != 0) return Failure{"Error!  Could not write %s\r\n\n", st.command_list};
  st.command_name = std::string(name);
  st.command_added = true;
  return std::nullopt;
}

}  // namespace install
