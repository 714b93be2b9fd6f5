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
//
// Paths in the board's files may also be relative (..\GEN\DLPATH.LST).  DOS
// resolves them from the current folder of the program that reads them:
// DosJoin does the same, and ResolveFrom gives the host path a relative path
// names from a folder in the board's form.  As on DOS, "." and ".." are taken
// by their names, and ".." never climbs above the root of a drive.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Host folder of each drive letter A..Z; empty for an unmapped drive.
// A folder may also be known by the name it was given in DOSDRIVES, before
// its links were resolved (given; empty when the same as root).
struct DriveMap {
  std::array<std::string, 26> root;
  std::array<std::string, 26> given;
  bool Mapped(char drive) const;
};

// The form DOSDRIVES takes, for messages.
inline constexpr const char* DOSDRIVES_FORM = "DOSDRIVES='C=/srv/bbs/c;D=/mnt/cd'";

// The map written as in DOSDRIVES: entries "L=folder" separated by ';'.
// Letters in either case; an entry without a letter, '=' or folder is
// passed over, and a later entry for a letter replaces an earlier one.
// Trailing '/' of a folder are dropped (the root stays "/").
DriveMap ParseDriveMap(std::string_view text);

// The first entry of a DOSDRIVES text that is not of the form "L=/folder"
// (a letter A to Z, '=', an absolute folder), or nullopt when every entry
// is; empty entries (";;") are allowed.
std::optional<std::string> DriveMapError(std::string_view text);

// The map of the DOSDRIVES variable, each folder made absolute with its
// links resolved where it exists, so that it compares with the program's own
// path.  An empty map when the variable is unset.
DriveMap DriveMapFromEnvironment();

// The drive letter (upper case) of a path of the form "L:...", or 0.
char DriveOf(std::string_view path);

// Does path name a drive (L:) that the map does not hold?
bool OnUnmappedDrive(const DriveMap& drives, std::string_view path);

// The host path that a path of the board names: on a mapped drive, the
// drive's folder joined with the components of the rest ("." dropped, ".."
// taking back the one before it but never the drive's root), each matched
// regardless of case where no exact match exists (the first match in byte
// order; components that match nothing stay as written); any other path
// unchanged.
std::string HostPath(const DriveMap& drives, std::string_view path);

// Is path relative as DOS sees it: no drive letter and no leading separator?
bool IsRelativeDosPath(std::string_view path);

// path as DOS resolves it from the current folder `folder` (in the board's
// form): a DOS path "L:\A\B" when folder or path is on a drive, with '\'
// separators, "." dropped and ".." stopping at the drive's root; a host path
// ('/' separators) when folder is one and path has no drive.  A path with
// its drive but no separator after it ("C:GEN") is taken from folder when
// folder is on that drive, else from the drive's root; a path starting with
// a separator is taken from the root of folder's drive (or of the host).
std::string DosJoin(std::string_view folder, std::string_view path);

// The host path that path names when read by a program whose current
// folder is `folder` (board form): HostPath of DosJoin, and on the host's
// own side each component matched regardless of case as on a drive.
std::string ResolveFrom(const DriveMap& drives, std::string_view folder, std::string_view path);

// The board's form of a host path: when it lies in a mapped folder (the
// longest such folder wins), its DOS form "L:\REST" with '\' separators and
// the letters in capitals, as DOS shows names ("L:" for the folder itself);
// otherwise the host path unchanged.
std::string BoardPath(const DriveMap& drives, std::string_view host);

// The separator that goes with a path in the board's form: '\' for a DOS
// path with a drive letter, the host's '/' otherwise.
char BoardSeparator(std::string_view board_path);

// The first mapped drive from C to Z on which "L:" + rest exists (a file or
// a folder); that DOS path with the drive letter in upper case, or nullopt.
// Drives A and B are floppies and are never tried.
std::optional<std::string> ScanDrives(const DriveMap& drives, std::string_view rest);

}  // namespace plat
