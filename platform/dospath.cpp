#include "platform/dospath.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace plat {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The entry of dir that is name regardless of case, first in byte order.
std::optional<std::string> FindNoCase(const std::string& dir, std::string_view name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = readdir(d)) {
    std::string_view entry = e->d_name;
    if (SameNoCase(entry, name) && (!best || entry < *best)) best = std::string(entry);
  }
  closedir(d);
  return best;
}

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

// host followed by each component, each matched regardless of case where
// no exact match exists, as long as the folders so far exist.
std::string MatchComponents(std::string host, const std::vector<std::string>& parts) {
  bool found = true;  // every component so far exists on the host
  for (const auto& part : parts) {
    std::string dir = host.empty() ? std::string(".") : host;
    if (!host.empty() && host.back() != '/') host += '/';
    std::string exact = host + part;
    if (found && !Exists(exact)) {
      if (auto name = FindNoCase(dir, part)) {
        host += *name;
        continue;
      }
      found = false;
    }
    host = exact;
  }
  return host;
}

bool ValidEntry(std::string_view entry) {
  if (entry.size() < 3 || entry[1] != '=' || entry[2] != '/') return false;
  char d = Upper(entry[0]);
  return d >= 'A' && d <= 'Z';
}

std::string Canonical(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string out = real;
  free(real);
  return out;
}

}  // namespace

bool DriveMap::Mapped(char drive) const {
  char d = Upper(drive);
  return d >= 'A' && d <= 'Z' && !root[static_cast<std::size_t>(d - 'A')].empty();
}

DriveMap ParseDriveMap(std::string_view text) {
  DriveMap map;
  while (!text.empty()) {
    auto semi = text.find(';');
    std::string_view entry = text.substr(0, semi);
    text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
    if (entry.size() < 3 || entry[1] != '=') continue;
    char d = Upper(entry[0]);
    if (d < 'A' || d > 'Z') continue;
    std::string folder(entry.substr(2));
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    map.root[static_cast<std::size_t>(d - 'A')] = folder;
  }
  return map;
}

std::optional<std::string> DriveMapError(std::string_view text) {
  while (!text.empty()) {
    auto semi = text.find(';');
    std::string_view entry = text.substr(0, semi);
    text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
    if (!entry.empty() && !ValidEntry(entry)) return std::string(entry);
  }
  return std::nullopt;
}

DriveMap DriveMapFromEnvironment() {
  const char* text = std::getenv("DOSDRIVES");
  DriveMap map = ParseDriveMap(text != nullptr ? text : "");
  for (std::size_t i = 0; i < map.root.size(); ++i) {
    std::string& folder = map.root[i];
    if (folder.empty()) continue;
    std::string real = Canonical(folder);
    if (real != folder) map.given[i] = folder;
    folder = real;
  }
  return map;
}

char DriveOf(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return 0;
  char d = Upper(path[0]);
  return (d >= 'A' && d <= 'Z') ? d : 0;
}

bool OnUnmappedDrive(const DriveMap& drives, std::string_view path) {
#ifdef _WIN32
  // Windows has drive letters of its own: a drive that DOSDRIVES leaves out
  // is the system's, and the path is used as it stands.
  (void)drives;
  (void)path;
  return false;
#else
  char d = DriveOf(path);
  return d != 0 && !drives.Mapped(d);
#endif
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

std::string BoardPath(const DriveMap& drives, std::string_view host) {
  std::size_t best_len = 0;
  char best = 0;
  for (int n = 0; n < 2 * 26; ++n) {
    char d = static_cast<char>('A' + n % 26);
    const auto& folders = n < 26 ? drives.root : drives.given;
    const std::string& folder = folders[static_cast<std::size_t>(d - 'A')];
    if (folder.empty()) continue;
    bool inside;
    if (folder == "/")
      inside = !host.empty() && host[0] == '/';
    else
      inside = host.substr(0, folder.size()) == folder &&
               (host.size() == folder.size() || host[folder.size()] == '/');
    if (inside && (best == 0 || folder.size() > best_len)) {
      best = d;
      best_len = folder.size();
    }
  }
  if (best == 0) return std::string(host);
  std::string out{best, ':'};
  std::string_view rest = host.substr(best_len);
  std::size_t i = 0;
  while (i < rest.size() && rest[i] == '/') ++i;
  rest = rest.substr(i);
  if (rest.empty()) return out;
  out += '\\';
  // As DOS and the emulators show names: in capitals.
  for (char c : rest) out += (c == '/') ? '\\' : Upper(c);
  // A host path that ends in '/' names the same folder as one without.
  while (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

char BoardSeparator(std::string_view board_path) { return DriveOf(board_path) != 0 ? '\\' : '/'; }

std::optional<std::string> ScanDrives(const DriveMap& drives, std::string_view rest) {
  for (char d = 'C'; d <= 'Z'; ++d) {
    if (!drives.Mapped(d)) continue;
    std::string path = std::string{d, ':'} + std::string(rest);
    if (Exists(HostPath(drives, path))) return path;
  }
  return std::nullopt;
}

}  // namespace plat
