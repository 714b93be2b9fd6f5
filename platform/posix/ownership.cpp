#include "platform/ownership.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/changehook.h"

namespace plat {

std::optional<Ownership> OwnershipOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Ownership{st.st_uid, st.st_gid, static_cast<unsigned>(st.st_mode & 07777)};
}

bool RunningAsRoot() { return ::geteuid() == 0; }

int GiveOwnership(File& file, const Ownership& owner) {
  if (::fchown(file.fd(), owner.uid, owner.gid) != 0) {
    if (RunningAsRoot()) return errno;
    // Only the group can be handed over by an ordinary user, and only to a
    // group of its own.
    (void)::fchown(file.fd(), static_cast<uid_t>(-1), owner.gid);
  }
  // After the owner: a change of owner clears the set-id bits.
  return ::fchmod(file.fd(), owner.mode) == 0 ? 0 : errno;
}

int MakeDirectoryOwned(const std::string& path) {
  BeforeChange(Change::MakeDirectory);
  if (::mkdir(path.c_str(), 0777) != 0) return errno;
  if (!RunningAsRoot()) return 0;
  auto slash = path.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  auto owner = OwnershipOf(parent);
  if (!owner) return errno;
  return ::lchown(path.c_str(), owner->uid, owner->gid) == 0 ? 0 : errno;
}

int CheckFolderWritable(const std::string& dir) {
  return ::access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace plat
