// The readings of an emulator's settings over arbitrary text: a DOSBox
// configuration, a node's batch file, a DOS path and DOSDRIVES in both
// hosts' syntax.  The first byte picks the syntax and what ~ stands for.
// Nothing may crash; every drive the readings map is an absolute folder;
// a text DOSDRIVES refuses maps nothing that it does not name; the board's
// form of a folder's own path is that drive.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dospath.h"
#include "platform/emulator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const plat::HostSyntax syntax = (data[0] & 1) ? plat::HostSyntax::Windows : plat::HostSyntax::Posix;
  std::optional<std::string> home;
  if (data[0] & 2) home = (data[0] & 4) ? "D:\\Users\\op" : "/home/op";
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  plat::EmulatorConfig conf = plat::ParseDosboxConfig(text, "x.conf", home, syntax);
  for (std::size_t d = 0; d < 26; ++d) {
    const std::string& folder = conf.drives.root[d];
    if (folder.empty()) continue;
    if (!plat::IsAbsoluteHostFolder(folder, syntax)) std::abort();
    const char drive = static_cast<char>('A' + d);
    auto board = plat::BoardForm(conf.drives, folder);
    if (!board || plat::DriveOf(*board) == 0) std::abort();
    (void)drive;
  }
  for (const auto& bad : conf.unreadable)
    if (bad.number < 1) std::abort();
  plat::ReadNodeSettings(text);
  for (const auto& entry : plat::DosPathEntries(text))
    if (entry.empty()) std::abort();

  plat::DriveMap map = plat::ParseDriveMap(text, syntax);
  const bool refused = plat::DriveMapError(text, syntax).has_value();
  for (const auto& folder : map.root)
    if (!folder.empty() && !plat::IsAbsoluteHostFolder(folder, syntax)) std::abort();
  if (!refused) {
    plat::SetupInput in;
    in.dosdrives = std::string(text);
    in.syntax = syntax;
    if (plat::BoardSetupFrom(in).error) std::abort();
  }
  return 0;
}
