// A second process for the Windows sharing tests: opens a file under a
// sharing mode and reports how that went in its exit status.
//
//   share_probe PATH read|append|create none|all
//
// 0: opened; 1: refused as a sharing violation (EACCES); 2: any other
// failure; 3: wrong arguments.
#include <cerrno>
#include <string>

#include "platform/share.h"

int main(int argc, char** argv) {
  if (argc != 4) return 3;
  const std::string how = argv[2], share = argv[3];
  plat::OpenFor open_for = how == "read" ? plat::OpenFor::Read
                           : how == "append" ? plat::OpenFor::Append
                                             : plat::OpenFor::Create;
  plat::ShareMode mode = share == "all" ? plat::ShareMode::DenyReadWrite : plat::ShareMode::DenyNone;
  plat::File f;
  int err = plat::OpenShared(argv[1], open_for, mode, f);
  return err == 0 ? 0 : err == EACCES ? 1 : 2;
}
