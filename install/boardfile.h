// Opening and reading the board's files.
#pragma once

#include <string>
#include <string_view>

#include "platform/dospath.h"
#include "platform/files.h"
#include "platform/share.h"

namespace install {

// Opens a file of the board named in the board's form, under a sharing
// mode.  A folder is no file: it cannot be opened, as on DOS.
int OpenBoardFile(const plat::DriveMap& drives, const std::string& path, plat::OpenFor how,
                  plat::ShareMode share, plat::File& out);

// Reads the rest of f into out; false on a read error.
bool ReadRest(plat::File& f, std::string& out);

// Case-blind equality over the letters a to z only, as DOS compares names.
bool SameNoCase(std::string_view a, std::string_view b);

}  // namespace install
