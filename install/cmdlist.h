// The board's command list (CMD.LST): 64-byte records of a command name and
// the program it runs.  The installer looks for a record that runs its
// TAVRIN.PPE and appends one when asked to.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "install/state.h"
#include "platform/dospath.h"

namespace install {

inline constexpr std::size_t RECORD_SIZE = 64;
inline constexpr std::size_t NAME_FIELD = 16;
inline constexpr std::size_t PATH_FIELD = 48;
inline constexpr std::size_t COMMAND_NAME_WIDTH = 8;
inline constexpr std::string_view PPE_NAME = "TAVRIN.PPE";
// The longest directory prefix whose PPE path still fits the path field.
inline constexpr std::size_t MAX_PREFIX = PATH_FIELD - PPE_NAME.size();

// The path of the board program: prefix + "TAVRIN.PPE".
std::string PpePath(std::string_view prefix);

// Does a record of list run ppe: its path field, up to the first NUL, equal
// to ppe or to ppe without its drive letter and colon, letters a to z in
// either case?  A short last block counts as a record as far as it goes.
bool HasCommand(std::string_view list, std::string_view ppe);

using CommandRecord = std::array<char, RECORD_SIZE>;

// The record that runs prefix's TAVRIN.PPE under name: the name and NULs to
// 16 bytes, the path and NULs to 48.  name has at most 8 characters and
// prefix at most MAX_PREFIX.
CommandRecord MakeCommandRecord(std::string_view name, std::string_view prefix);

// Searches the command list for the record (st.command_list, st.prefix).
// When there is none, a list that is not a whole number of records is
// refused here, before anyone is asked to add to it.
std::optional<Failure> FindCommand(const plat::DriveMap& drives, const InstallState& st, bool& present);

// Appends the record for name to the command list, holding the list to
// itself while it does; sets st.command_name and st.command_added.  A write
// that fails is cut back off, so the list keeps whole records.
std::optional<Failure> AppendCommand(const plat::DriveMap& drives, InstallState& st, std::string_view name);

}  // namespace install
