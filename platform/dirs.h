// Folder and name services: presence, creation, renaming, the current
// folder, links and the identity of files.  Calls that can fail return 0 or
// an errno value, as in files.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace plat {

// The separators of folders in a host path: "/", and on Windows "\\/".
extern const char* const kHostSeparators;

// Is there anything (a file, a folder) under path, its last component
// matched regardless of case (ResolveName)?
bool PathExists(const std::string& path);

// Is path (its last component matched as ResolveName) a folder?
bool IsDirectory(const std::string& path);

// Is path itself a symbolic link?
bool IsSymbolicLink(const std::string& path);

// The absolute path with every link resolved; path itself when it cannot be.
std::string RealPath(const std::string& path);

// Do the two paths name the same file or folder (links followed)?
bool SameFile(const std::string& a, const std::string& b);

// Creates the folder path.
int MakeDirectory(const std::string& path);

// Is path (its last component matched as ResolveName) a folder with
// nothing in it?
bool IsEmptyDirectory(const std::string& path);

// Removes the folder path (its last component matched as ResolveName) when
// it is empty; ENOTEMPTY when it holds anything, and nothing is touched.
int RemoveEmptyDirectory(const std::string& path);

// Renames from (its name resolved as ResolveName) to to, replacing a file
// of that name.
int RenameFile(const std::string& from, const std::string& to);

// The current folder, absolute, without a trailing separator (but "/" and,
// on Windows, "C:\" themselves).
std::string CurrentDirectory();

}  // namespace plat
