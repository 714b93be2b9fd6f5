#include "platform/options.h"

namespace plat {

// "/?" names a file here like any other word.
bool HostTakesSlashHelp() { return false; }

}  // namespace plat
