#include "platform/operand.h"

namespace plat {

// A POSIX shell hands the path over as typed, and any byte but '/' and NUL
// may be part of a name.
std::string OperandPath(const std::string& operand) { return operand; }

}  // namespace plat
