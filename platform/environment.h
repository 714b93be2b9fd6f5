// The program's environment variables.  Only a program's own gathering of
// its environment reads them (EnvironmentVariable); everything else is handed
// what it needs, so that it can be tried with any environment.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace plat {

// A variable of the environment by name; nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;

// This process's variable name; nullopt when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace plat
