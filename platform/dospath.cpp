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

DriveMap DriveMapFromEnvironment() {
  const char* text = std::getenv("DOSDRIVES");
  DriveMap map = ParseDriveMap(text != nullptr ? text : "");
  for (auto& folder : map.root)
    if (!folder.empty()) folder = Canonical(folder);
  return map;
}

char DriveOf(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return 0;
  char d = Upper(path[0]);
  return (d >= 'A' && d <= 'Z') ? d : 0;
}

std::string HostPath(const DriveMap& drives, std::string_view path) {
  char d = DriveOf(path);
  if (d == 0 || !drives.Mapped(d)) return std::string(path);
  std::string host = drives.root[static_cast<std::size_t>(d - 'A')];
  std::string_view rest = path.substr(2);
  bool found = true;  // every component so far exists on the host
  while (!rest.empty()) {
    auto sep = rest.find_first_of("\\/");
    std::string_view part = rest.substr(0, sep);
    rest = sep == std::string_view::npos ? std::string_view{} : rest.substr(sep + 1);
    if (part.empty()) continue;
    std::string dir = host;
    if (host.back() != '/') host += '/';
    std::string exact = host + std::string(part);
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

std::string BoardPath(const DriveMap& drives, std::string_view host) {
  std::size_t best_len = 0;
  char best = 0;
  for (char d = 'A'; d <= 'Z'; ++d) {
    const std::string& folder = drives.root[static_cast<std::size_t>(d - 'A')];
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
  for (char c : rest) out += (c == '/') ? '\\' : c;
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
