// The board's command list (CMD.LST): 64-byte records of a command name and
// the program it runs.  The installer looks for a record that runs its
// TAVRIN.PPE and appends one when asked to.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/state.h"
#include "platform/dospath.h"

namespace install {

inline constexpr std::size_t kRecordSize = 64;
inline constexpr std::size_t kNameField = 16;
inline constexpr std::size_t kPathField = 48;
inline constexpr std::size_t kCommandNameWidth = 8;
inline constexpr std::string_view kPpeName = "TAVRIN.PPE";
// The board reads the path of a record from byte 16 up to its charge
// fields at byte 56: at most 39 characters and the NUL.  A longer path
// would run into the charges and bill callers for its tail.
inline constexpr std::size_t kMaxPpePath = 39;
// The longest directory prefix whose PPE path still fits.
inline constexpr std::size_t kMaxPrefix = kMaxPpePath - kPpeName.size();

// The path of the board program: prefix + "TAVRIN.PPE".
std::string PpePath(std::string_view prefix);

// Does this record (64 bytes, or fewer for a short last block) run ppe, as
// HasCommand compares?
bool RecordRuns(std::string_view record, std::string_view ppe);

// Does a record of list run ppe: its path field, up to the first NUL, equal
// to ppe or to ppe without its drive letter and colon, letters a to z in
// either case?  A short last block counts as a record as far as it goes.
bool HasCommand(std::string_view list, std::string_view ppe);

// The names (name field up to its first NUL) of the whole records of list
// that run ppe, in their order.
std::vector<std::string> CommandsRunning(std::string_view list, std::string_view ppe);

// list without its whole records that run ppe; every other byte kept as
// it stands, in order.
std::string WithoutCommands(std::string_view list, std::string_view ppe);

// The command name as stored: upper case, as the board compares what a
// caller types after upper-casing it; trailing blanks dropped.
std::string CommandName(std::string_view typed);

// Can a caller ever run a command of this name (as CommandName gives it):
// not empty and without a blank?
bool UsableCommandName(std::string_view name);

// A failure when the PPE path of st.prefix is longer than kMaxPpePath.
std::optional<Failure> PpePathTooLong(const InstallState& st);

using CommandRecord = std::array<char, kRecordSize>;

// The record that runs prefix's TAVRIN.PPE under name: the name and NULs to
// 16 bytes (so the security level, byte 15, is 0: anyone), the path and
// NULs to 48 (so both charges, bytes 56 to 63, are 0).  name has at most 8
// characters and prefix at most kMaxPrefix.
CommandRecord MakeCommandRecord(std::string_view name, std::string_view prefix);

// Searches the command list for the record (st.command_list, st.prefix).
// When there is none, a list that is not a whole number of records is
// refused here, before anyone is asked to add to it.  host, when given,
// receives the list's host path.
std::optional<Failure> FindCommand(const plat::DriveMap& drives, const InstallState& st, bool& present,
                                   std::string* host = nullptr);

// Appends the record for name (stored as CommandName gives it) to the
// command list, holding the list to itself while it does; sets
// st.command_name and st.command_added.  A write that fails is cut back
// off, so the list keeps whole records.  The record is looked for again in
// what is read under the hold: when another run has added it meanwhile,
// nothing is appended and st.command_found_later is set.
std::optional<Failure> AppendCommand(const plat::DriveMap& drives, InstallState& st, std::string_view name);

}  // namespace install
