// Who owns the board's files, and whether they can be written.
//
// A board's files usually belong to the board's own user, while its system
// operator may run the installer as root.  What the installer replaces
// keeps the owner, group and permission bits of what it replaces, and what
// it creates as root belongs to the owner and group of the folder it is
// made in, so the board can go on writing all of it.  Calls that can fail
// return 0 or an errno value, as in files.h.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace plat {

struct Ownership {
  unsigned uid;
  unsigned gid;
  unsigned mode;  // the permission bits (07777)
};

// The owner, group and permission bits of what path names (links
// followed), or nullopt when it cannot be looked at.
std::optional<Ownership> OwnershipOf(const std::string& path);

// Is the program running with the rights to give files away (root)?
bool RunningAsRoot();

// Gives the open file the owner, group and permission bits.  Without the
// rights to give it away, the owner (and the group, where the process is no
// member of it) stay the process's own; that is no failure.
int GiveOwnership(File& file, const Ownership& owner);

// Creates the folder path; as root, it then belongs to the owner and group
// of the folder it is made in.
int MakeDirectoryOwned(const std::string& path);

// Could files be created, renamed and deleted in the folder dir?
int CheckFolderWritable(const std::string& dir);

}  // namespace plat
