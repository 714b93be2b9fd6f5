// The board's download path list (DLPATH.LST): making sure that the
// installer's DOWNLOAD folder is listed, before the first "%" line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "install/state.h"
#include "platform/dospath.h"

namespace install {

// The DOWNLOAD path as listed: ending in its separator ('\' for a DOS path,
// '/' for a host path), appended unless already there.
std::string DownloadEntry(std::string download);

// Does this line of the list, trimmed, name entry (letters a to z in either
// case), or entry without its drive letter and colon?
bool NamesEntry(std::string line, std::string_view entry);

// Does a line of the list, trimmed, name entry (letters a to z in either
// case), or entry without its drive letter and colon?  Every line is read
// whole.
bool HasDownloadEntry(std::string_view list, std::string_view entry);

// The new list: the old one's lines trimmed and without the empty ones, CR
// LF after each, and entry inserted before the first line that begins with
// "%", or at the end.
std::string RewriteDownloadList(std::string_view list, std::string_view entry);

// The list rewritten as RewriteDownloadList rewrites it, without the lines
// that name entry (NamesEntry): what an installation added, taken back.
std::string WithoutDownloadEntry(std::string_view list, std::string_view entry);

// The list path with its last four characters replaced by ".BAK"; nullopt
// when it has fewer than four.
std::optional<std::string> BackupPath(std::string_view list_path);

// A refusal when the list's backup would be the list itself: the backup's
// name is the list's in any letter case, or names the same file (a hard
// link, or a link to it).  host is the list's host path.
// kind names the list in the message.
std::optional<Failure> BackupIsTheList(const std::string& list, const std::string& host,
                                       const char* kind = "download path list");

// The work on the board's file: looks for the entry and, when it is not
// there, keeps the old list under the backup name and writes the new one.
// Sets st.download to the entry, and st.download_added when it rewrites.
// Nothing of the list is lost: the new list is written whole under the
// list's name with ".$$$" for its last four characters before it is renamed
// to the list's, and when it cannot be, the old one is put back under its
// own name.  A run stopped part-way leaves the old list or the new one under
// the list's name, or the old one under the backup name.  The new list has
// the owner, group and permission bits of the old one, and is on the disk
// before it takes the list's name.  A list that is a symbolic link is
// updated where the link points, the link left as it is, and its backup is
// a plain copy of the old list.  The list is held deny-write from its
// reading to its replacement, and the entry looked for in what was read
// under that hold: an entry another run added since the board was checked
// is not added again (st.download_found_later).  Every file made here is
// made fresh, never through a link at its name; a list whose backup would be
// itself is refused (BackupIsTheList).
std::optional<Failure> UpdateDownloadList(const plat::DriveMap& drives, InstallState& st);

// The replacement of a list of the board by text (the download path list,
// and the command list when a removal takes records out of it), as
// described for UpdateDownloadList: the old list kept under
// BackupPath(list), the new one made fresh beside it, flushed, given the old
// one's owner and mode, and renamed over it.  host is where the list was
// found and content what was read of it, under a hold that the caller keeps
// until this returns; kind names the list in a refusal.
std::optional<Failure> ReplaceBoardList(const std::string& list, const std::string& host, const std::string& content,
                                        const std::string& text, const char* kind = "download path list");

}  // namespace install
