// A path given on the command line, read as the host's users mean it.
#pragma once

#include <string>

namespace plat {

// The path that a command-line operand naming a file or a folder stands
// for.  On Windows, a path relative to a drive's current folder ("D:ROOT.CTL",
// "D:") is made absolute from that folder, which the caller's shell keeps
// for each drive; and a '"' at its end is dropped: it is what cmd and
// PowerShell 5.1 hand over for a quoted folder that ends in '\' ("...\My
// Downloads\""), and no Windows name holds one.  On other hosts the operand
// as given.
std::string OperandPath(const std::string& operand);

}  // namespace plat
