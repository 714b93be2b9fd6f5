// DOS paths on a POSIX host.
//
// A board usually runs under a DOS emulator that maps each drive letter to a
// host folder, and the board's own files name DOS paths on those drives
// (C:\PCB\CMD.LST).  The environment variable DOSDRIVES tells the same map
// to our programs:
//
//   DOSDRIVES=C=/srv/bbs/c;D=/mnt/cd
//
// A path on a mapped drive names the host folder plus the rest of the path,
// '\' (or '/') read as the separator, each component matched regardless of
// case when there is no exact match, as the emulators resolve names.  Paths
// on unmapped drives, and every path when DOSDRIVES is unset, are host paths
// as they stand.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Host folder of each drive letter A..Z; empty for an unmapped drive.
struct DriveMap {
  std::array<std::string, 26> root;
  bool Mapped(char drive) const;
};

// The map written as in DOSDRIVES: entries "L=folder" separated by ';'.
// Letters in either case; an entry without a letter, '=' or folder is
// passed over, and a later entry for a letter replaces an earlier one.
// Trailing '/' of a folder are dropped (the root stays "/").
DriveMap ParseDriveMap(std::string_view text);

// The map of the DOSDRIVES variable, each folder made absolute with its
// links resolved where it exists, so that it compares with the program's own
// path.  An empty map when the variable is unset.
DriveMap DriveMapFromEnvironment();

// The drive letter (upper case) of a path of the form "L:...", or 0.
char DriveOf(std::string_view path);

// The host path that a path of the board names: on a mapped drive, the
// drive's folder joined with the components of the rest, each matched
// regardless of case where no exact match exists (the first match in byte
// order; components that match nothing stay as written); any other path
// unchanged.
std::string HostPath(const DriveMap& drives, std::string_view path);

// The board's form of a host path: when it lies in a mapped folder (the
// longest such folder wins), its DOS form "L:\REST" with '\' separators
// ("L:" for the folder itself); otherwise the host path unchanged.
std::string BoardPath(const DriveMap& drives, std::string_view host);

// The separator that goes with a path in the board's form: '\' for a DOS
// path with a drive letter, the host's '/' otherwise.
char BoardSeparator(std::string_view board_path);

// The first mapped drive from C to Z on which "L:" + rest exists (a file or
// a folder); that DOS path with the drive letter in upper case, or nullopt.
// Drives A and B are floppies and are never tried.
std::optional<std::string> ScanDrives(const DriveMap& drives, std::string_view rest);

}  // namespace plat
