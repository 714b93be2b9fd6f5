// What is the same on every host about the standard streams.
#include "platform/stdstreams.h"

#include <cerrno>

namespace plat {

int FlushStream(std::FILE* stream) {
  errno = 0;
  if (std::fflush(stream) == 0) return 0;
  return errno != 0 ? errno : EIO;
}

}  // namespace plat
