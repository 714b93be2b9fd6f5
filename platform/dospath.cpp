#include "platform/dospath.h"

#include <algorithm>
#include <vector>

#include "platform/dosname.h"

namespace plat {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// The components of path, '\\' and '/' both separators, empty ones dropped.
void Split(std::string_view path, std::vector<std::string>& out) {
  while (!path.empty()) {
    std::size_t sep = 0;
    while (sep < path.size() && !IsSep(path[sep])) ++sep;
    if (sep > 0) out.emplace_back(path.substr(0, sep));
    path = sep < path.size() ? path.substr(sep + 1) : std::string_view{};
  }
}

// The components with "." dropped and ".." taking back the one before it;
// a ".." with nothing before it stays at the root, as on DOS.
std::vector<std::string> Normalize(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  return out;
}

// The separator that goes between the components below a host folder: '\\'
// below a Windows folder, '/' below a POSIX one.
char SeparatorBelow(std::string_view folder) {
  if (folder.size() >= 2 && (folder[1] == ':' || (folder[0] == '\\' && folder[1] == '\\'))) return '\\';
  if (!folder.empty() && folder[0] == '\\') return '\\';
  return '/';
}

// host followed by each component, each matched regardless of case where
// no exact match exists, as long as the folders so far exist.
std::string MatchComponents(std::string host, const std::vector<std::string>& parts) {
  bool found = true;  // every component so far exists on the host
  const char sep = SeparatorBelow(host);
  for (const auto& part : parts) {
    std::string dir = host.empty() ? std::string(".") : host;
    if (!host.empty() && !IsSep(host.back())) host += sep;
    std::string exact = host + part;
    if (found && !EntryExists(exact)) {
      if (auto name = EntryNoCase(dir, part)) {
        host += *name;
        continue;
      }
      found = false;
    }
    host = exact;
  }
  return host;
}

bool IsLetter(char c) { return DosUpper(c) >= 'A' && DosUpper(c) <= 'Z'; }

bool ValidEntry(std::string_view entry, HostSyntax syntax) {
  return entry.size() >= 3 && entry[1] == '=' && IsLetter(entry[0]) &&
         IsAbsoluteHostFolder(entry.substr(2), syntax);
}

// Each entry of a DOSDRIVES text in turn.
template <class Visit>
void Entries(std::string_view text, Visit visit) {
  while (!text.empty()) {
    auto semi = text.find(';');
    std::string_view entry = text.substr(0, semi);
    text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
    if (!entry.empty()) visit(entry);
  }
}

// A folder as compared: on Windows in capitals with '\\' separators.
std::string Comparable(std::string_view folder, HostSyntax syntax) {
  std::string out(folder);
  if (syntax == HostSyntax::Windows)
    for (char& c : out) c = (c == '/') ? '\\' : DosUpper(c);
  return out;
}

}  // namespace

bool DriveMap::Mapped(char drive) const {
  char d = DosUpper(drive);
  return d >= 'A' && d <= 'Z' && !root[static_cast<std::size_t>(d - 'A')].empty();
}

bool DriveMap::InUse() const {
  return std::any_of(root.begin(), root.end(), [](const std::string& r) { return !r.empty(); });
}

bool IsAbsoluteHostFolder(std::string_view folder, HostSyntax syntax) {
  if (!folder.empty() && folder[0] == '/') return true;
  if (syntax != HostSyntax::Windows) return false;
  // D:\ or D:/ (D: alone is a current folder of its own, not a place).
  if (folder.size() >= 3 && IsLetter(folder[0]) && folder[1] == ':' && IsSep(folder[2])) return true;
  // \\server\share, both named.
  if (folder.size() >= 2 && IsSep(folder[0]) && IsSep(folder[1])) {
    std::vector<std::string> parts;
    Split(folder, parts);
    return parts.size() >= 2;
  }
  return false;
}

std::string TrimFolder(std::string_view folder) {
  std::string out(folder);
  std::size_t keep = 1;  // "/"
  if (out.size() >= 3 && out[1] == ':' && IsSep(out[2])) keep = 3;  // "D:\"
  while (out.size() > keep && IsSep(out.back())) out.pop_back();
  return out;
}

void SetDrive(DriveMap& map, char drive, std::string_view folder) {
  char d = DosUpper(drive);
  if (d < 'A' || d > 'Z') return;
  map.root[static_cast<std::size_t>(d - 'A')] = TrimFolder(folder);
  map.given[static_cast<std::size_t>(d - 'A')].clear();
  map.image[static_cast<std::size_t>(d - 'A')].clear();
}

DriveMap ParseDriveMap(std::string_view text, HostSyntax syntax) {
  DriveMap map;
  map.syntax = syntax;
  Entries(text, [&](std::string_view entry) {
    if (ValidEntry(entry, syntax)) SetDrive(map, entry[0], entry.substr(2));
  });
  return map;
}

std::optional<std::string> DriveMapError(std::string_view text, HostSyntax syntax) {
  std::optional<std::string> bad;
  Entries(text, [&](std::string_view entry) {
    if (!bad && !ValidEntry(entry, syntax)) bad = std::string(entry);
  });
  return bad;
}

std::string DriveMapSetting(std::string_view value, HostSyntax syntax) {
  std::string v(value);
  if (syntax == HostSyntax::Windows)
    return "set DOSDRIVES=" + v + "  (PowerShell: $env:DOSDRIVES='" + v + "')";
  return "export DOSDRIVES='" + v + "'";
}

std::string DriveMapForm(HostSyntax syntax) {
  return DriveMapSetting(syntax == HostSyntax::Windows ? "C=D:\\RETRO\\BBS;D=E:\\" : "C=/srv/bbs/c;D=/mnt/cd", syntax);
}

void ResolveDriveFolders(DriveMap& map) {
  for (std::size_t i = 0; i < map.root.size(); ++i) {
    std::string& folder = map.root[i];
    if (folder.empty()) continue;
    std::string real = HostFolder(folder);
    if (real != folder) map.given[i] = folder;
    folder = real;
  }
}

DriveMap DriveMapFromEnvironment(const Environment& variable) {
  DriveMap map = ParseDriveMap(variable("DOSDRIVES").value_or(""), HostPathSyntax());
  ResolveDriveFolders(map);
  return map;
}

bool SameHostFolder(std::string_view a, std::string_view b, HostSyntax syntax) {
  return Comparable(TrimFolder(a), syntax) == Comparable(TrimFolder(b), syntax);
}

char DriveOf(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return 0;
  char d = DosUpper(path[0]);
  return (d >= 'A' && d <= 'Z') ? d : 0;
}

bool OnUnmappedDrive(const DriveMap& drives, std::string_view path) {
  // Windows has drive letters of its own: a drive that the map leaves out
  // is the system's, and the path is used as it stands.
  if (drives.syntax == HostSyntax::Windows) return false;
  char d = DriveOf(path);
  return d != 0 && !drives.Mapped(d);
}

std::string HostPath(const DriveMap& drives, std::string_view path) {
  char d = DriveOf(path);
  if (d == 0 || !drives.Mapped(d)) return std::string(path);
  std::vector<std::string> parts;
  Split(path.substr(2), parts);
  return MatchComponents(drives.root[static_cast<std::size_t>(d - 'A')], Normalize(parts));
}

bool IsRelativeDosPath(std::string_view path) { return DriveOf(path) == 0 && (path.empty() || !IsSep(path[0])); }

std::string DosJoin(std::string_view folder, std::string_view path) {
  char drive = DriveOf(path);
  char folder_drive = DriveOf(folder);
  std::vector<std::string> parts;
  bool from_root = false;
  if (drive != 0) {
    std::string_view rest = path.substr(2);
    from_root = !rest.empty() && IsSep(rest[0]);
    if (!from_root && folder_drive == drive) Split(folder.substr(2), parts);
    Split(rest, parts);
  } else {
    from_root = !path.empty() && IsSep(path[0]);
    drive = folder_drive;
    if (!from_root) Split(drive != 0 ? folder.substr(2) : folder, parts);
    Split(path, parts);
  }
  parts = Normalize(parts);
  std::string out;
  if (drive != 0) {
    out = {drive, ':'};
    if (parts.empty()) return out + '\\';
    for (const auto& part : parts) out += '\\' + part;
    return out;
  }
  // The host's side: absolute when the folder (or the path) is.
  bool absolute = from_root || (!folder.empty() && folder[0] == '/');
  for (const auto& part : parts) {
    if (!out.empty() || absolute) out += '/';
    out += part;
  }
  if (out.empty()) out = absolute ? "/" : ".";
  return out;
}

std::string ResolveFrom(const DriveMap& drives, std::string_view folder, std::string_view path) {
  std::string joined = DosJoin(folder, path);
  if (DriveOf(joined) != 0) return HostPath(drives, joined);
  std::vector<std::string> parts;
  Split(joined, parts);
  return MatchComponents(joined[0] == '/' ? "/" : "", parts);
}

std::optional<std::string> BoardForm(const DriveMap& drives, std::string_view host) {
  const bool windows = drives.syntax == HostSyntax::Windows;
  // A separator between folders: '/', and on Windows '\\' too.
  auto sep = [&](char c) { return c == '/' || (windows && c == '\\'); };
  const std::string seen = Comparable(host, drives.syntax);
  std::size_t best_len = 0;
  char best = 0;
  for (int n = 0; n < 2 * 26; ++n) {
    char d = static_cast<char>('A' + n % 26);
    const auto& folders = n < 26 ? drives.root : drives.given;
    const std::string folder = Comparable(folders[static_cast<std::size_t>(d - 'A')], drives.syntax);
    if (folder.empty()) continue;
    bool inside;
    if (sep(folder.back()))  // a root: "/", "D:\\"
      inside = seen.compare(0, folder.size(), folder) == 0 || seen + folder.back() == folder;
    else
      inside = seen.compare(0, folder.size(), folder) == 0 && (seen.size() == folder.size() || sep(seen[folder.size()]));
    if (inside && (best == 0 || folder.size() > best_len)) {
      best = d;
      best_len = folder.size();
    }
  }
  if (best == 0) return std::nullopt;
  std::string out{best, ':'};
  std::string_view rest = host.substr(std::min(best_len, host.size()));
  std::size_t i = 0;
  while (i < rest.size() && sep(rest[i])) ++i;
  rest = rest.substr(i);
  if (rest.empty()) return out;
  out += '\\';
  // As DOS and the emulators show names: in capitals.
  for (char c : rest) out += sep(c) ? '\\' : DosUpper(c);
  // A host path that ends in a separator names the same folder as one without.
  while (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

std::string BoardPath(const DriveMap& drives, std::string_view host) {
  return BoardForm(drives, host).value_or(std::string(host));
}

char BoardSeparator(std::string_view board_path) { return DriveOf(board_path) != 0 ? '\\' : '/'; }

std::optional<std::string> ScanDrives(const DriveMap& drives, std::string_view rest) {
  for (char d = 'C'; d <= 'Z'; ++d) {
    if (!drives.Mapped(d)) continue;
    std::string path = std::string{d, ':'} + std::string(rest);
    if (EntryExists(HostPath(drives, path))) return path;
  }
  return std::nullopt;
}

}  // namespace plat
