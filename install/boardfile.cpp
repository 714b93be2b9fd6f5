#include "install/boardfile.h"

#include <algorithm>
#include <cerrno>

#include "platform/dirs.h"

namespace install {

int OpenBoardFile(const plat::DriveMap& drives, const std::string& path, plat::OpenFor how,
                  plat::ShareMode share, plat::File& out) {
  std::string host = plat::HostPath(drives, path);
  if (plat::IsDirectory(host)) return EISDIR;
  return plat::OpenShared(host, how, share, out);
}

bool ReadRest(plat::File& f, std::string& out) {
  char buf[16384];
  for (;;) {
    std::int64_t got = f.Read(buf, sizeof buf);
    if (got < 0) return false;
    out.append(buf, static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < sizeof buf) return true;
  }
}

bool SameNoCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace install
