// DOS paths on the host.
//
// A board usually runs under a DOS emulator that maps each drive letter to a
// host folder, and the board's own files name DOS paths on those drives
// (C:\PCB\CMD.LST).  The environment variable DOSDRIVES tells the same map
// to our programs (or the emulator's own configuration does, emulator.h):
//
//   DOSDRIVES=C=/srv/bbs/c;D=/mnt/cd          (Linux)
//   DOSDRIVES=C=D:\RETRO\BBS;D=\\server\cd     (Windows)
//
// On Windows a folder may also be written with '/' (C=D:/RETRO/BBS) or,
// under wine, as an absolute POSIX path (C=/srv/bbs/c).  Windows folders are
// compared without regard to case, with either separator.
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

#include "platform/environment.h"

namespace plat {

// Host folder of each drive letter A..Z; empty for an unmapped drive.
// A folder may also be known by the name it was given in DOSDRIVES, before
// its links were resolved (given; empty when the same as root).
// How the host writes its paths: POSIX folders only, or Windows folders
// (with a drive letter or \\server\share, either separator, any case) and,
// under wine, POSIX ones too.
enum class HostSyntax { Posix, Windows };

// This host's syntax (one answer per host side).
HostSyntax HostPathSyntax();

struct DriveMap {
  std::array<std::string, 26> root;
  std::array<std::string, 26> given;
  // Drives the emulator makes from an image file (imgmount), which no host
  // folder holds: what to say of each (the line that mounts it).
  std::array<std::string, 26> image;
  HostSyntax syntax = HostSyntax::Posix;
  bool Mapped(char drive) const;
  // Does the map hold any drive (is the board taken to run in an emulator)?
  bool InUse() const;
};

// Is folder an absolute host folder in syntax: "/..." on POSIX; on Windows
// "L:\..." or "L:/...", "\\server\share..." or (under wine) "/...".
bool IsAbsoluteHostFolder(std::string_view folder, HostSyntax syntax);

// folder without the separators it ends in (a root keeps its own: "/",
// "D:\").
std::string TrimFolder(std::string_view folder);

// Sets drive (a letter, either case) of map to folder, trimmed.
void SetDrive(DriveMap& map, char drive, std::string_view folder);

// The map written as in DOSDRIVES: entries "L=folder" separated by ';'.
// Letters in either case; an entry that DriveMapError refuses is passed
// over, and a later entry for a letter replaces an earlier one.
DriveMap ParseDriveMap(std::string_view text, HostSyntax syntax = HostSyntax::Posix);

// The first entry of a DOSDRIVES text that is not a letter A to Z, '=' and
// an absolute host folder (IsAbsoluteHostFolder), or nullopt when every
// entry is; empty entries (";;") are allowed.
std::optional<std::string> DriveMapError(std::string_view text, HostSyntax syntax = HostSyntax::Posix);

// How the operator sets DOSDRIVES to value in the host's shell: on POSIX
// "export DOSDRIVES='C=/srv/bbs/c'"; on Windows the command prompt's
// "set DOSDRIVES=C=D:\RETRO\BBS" and PowerShell's
// "$env:DOSDRIVES='C=D:\RETRO\BBS'".
std::string DriveMapSetting(std::string_view value, HostSyntax syntax);

// The example of DOSDRIVES that messages show, in the host's syntax.
std::string DriveMapForm(HostSyntax syntax);

// The map of the DOSDRIVES variable alone (emulator.h reads the whole
// setting), each folder made absolute with its links resolved where it
// exists (HostFolder), so that it compares with the program's own path.  An
// empty map when the variable is unset.
DriveMap DriveMapFromEnvironment(const Environment& variable);

// A map's folders as the host has them: each made absolute, its links
// resolved where it exists, the name given kept in `given` when it differs.
void ResolveDriveFolders(DriveMap& map);

// Host side: the folder as the host's calls take it, absolute and with its
// links resolved where it exists (under wine a POSIX folder becomes the
// Windows path of the same folder); folder itself when it cannot be.
std::string HostFolder(const std::string& folder);

// Host side: is there an entry (a file, a folder, a link) at path exactly?
bool EntryExists(const std::string& path);

// Host side: the name of the entry of folder dir that is name regardless of
// case, the first in byte order; nullopt when there is none.
std::optional<std::string> EntryNoCase(const std::string& dir, std::string_view name);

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
// longest such folder wins; Windows folders compared regardless of case and
// separator), its DOS form "L:\REST" with '\' separators and the letters in
// capitals, as DOS shows names ("L:" for the folder itself); otherwise the
// host path unchanged.
std::string BoardPath(const DriveMap& drives, std::string_view host);

// As BoardPath, but nullopt for a host path outside every mapped folder.
std::optional<std::string> BoardForm(const DriveMap& drives, std::string_view host);

// Do two host folders name the same place as written (Windows: regardless
// of case and separator)?
bool SameHostFolder(std::string_view a, std::string_view b, HostSyntax syntax);

// The separator that goes with a path in the board's form: '\' for a DOS
// path with a drive letter, the host's '/' otherwise.
char BoardSeparator(std::string_view board_path);

// The first mapped drive from C to Z on which "L:" + rest exists (a file or
// a folder); that DOS path with the drive letter in upper case, or nullopt.
// Drives A and B are floppies and are never tried.
std::optional<std::string> ScanDrives(const DriveMap& drives, std::string_view rest);

}  // namespace plat
