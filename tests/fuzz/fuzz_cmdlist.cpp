// The command-list search over arbitrary bytes.  The first byte picks the
// install folder (DOS or host, with or without a drive); the rest is the
// list.  The search is checked against a model written out here, and a
// list of whole records with the installer's record appended always runs
// the PPE.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "install/cmdlist.h"

namespace {

const char* const kPrefixes[] = {"C:\\DOORS\\", "\\DOORS\\", "/srv/tavrin/", "c:\\doors\\",
                                "D:\\A_FOLDER_NAME_OF_28_CHARS\\"};

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

bool ModelHas(std::string_view list, std::string_view ppe) {
  bool drive = ppe.size() >= 2 && ppe[1] == ':' && ((ppe[0] >= 'A' && ppe[0] <= 'Z') || (ppe[0] >= 'a' && ppe[0] <= 'z'));
  for (std::size_t at = 0; at < list.size(); at += 64) {
    std::string_view record = list.substr(at, 64);
    if (record.size() <= 16) continue;
    std::string_view path = record.substr(16);
    path = path.substr(0, path.find('\0'));
    if (SameFolded(path, ppe) || (drive && SameFolded(path, ppe.substr(2)))) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string prefix = kPrefixes[data[0] % std::size(kPrefixes)];
  std::string_view list(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string ppe = install::PpePath(prefix);

  if (install::HasCommand(list, ppe) != ModelHas(list, ppe)) std::abort();

  // The list cut to whole records, with the record a run appends.
  std::string whole(list.substr(0, list.size() - list.size() % install::kRecordSize));
  std::string name(list.substr(0, std::min<std::size_t>(list.size(), data[0] % 9)));
  install::CommandRecord record = install::MakeCommandRecord(name, prefix);
  whole.append(record.data(), record.size());
  if (whole.size() % install::kRecordSize != 0) std::abort();
  if (!install::HasCommand(whole, ppe)) std::abort();
  // The record: the name and NULs to 16 bytes, the path and NULs to 48.
  for (std::size_t i = name.size(); i < install::kNameField; ++i)
    if (record[i] != '\0') std::abort();
  if (std::string_view(record.data(), name.size()) != name) std::abort();
  if (std::string_view(record.data() + install::kNameField, ppe.size()) != ppe) std::abort();
  return 0;
}
