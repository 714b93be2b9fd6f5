#include "platform/options.h"

namespace plat {

// cmd's own programs answer "/?" with their help; ours do too.
bool HostTakesSlashHelp() { return true; }

}  // namespace plat
