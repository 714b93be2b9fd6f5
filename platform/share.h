// DOS sharing modes on a POSIX host.
//
// A DOS open names, besides its access, what others may do with the file
// while it is open: deny-none (0x40) lets them do anything, deny-read/write
// (0x10) lets nobody else open it at all.  POSIX has no such thing, so the
// modes are kept with open-file-description locks (F_OFD_SETLK) on bytes far
// past any real data, which no reader or writer of the file ever touches:
//
//   byte 2^32      the byte a DOS emulator on the same host uses for its own
//                  share locks: a write lock there means deny-read/write, a
//                  read lock deny-write.  We take a write lock there for
//                  deny-read/write, and refuse any open while someone else
//                  holds a write lock there, and any open for writing while
//                  someone holds a read lock there.
//   byte 2^32 + 1  our own "open" mark: every open of ours holds a read lock
//                  on it, and deny-read/write takes a write lock, so a
//                  deny-read/write open fails while any of our programs has
//                  the file open.  An emulator never looks at it, so a
//                  deny-none open of ours never stops the board from reading
//                  or writing.
//
// The locks belong to the open file description, so they are not lost when
// some other descriptor of the same file is closed in the process, and they
// go when the File is closed or the process ends.
//
// Windows has the modes itself, as the sharing flags of an open: deny-none
// shares reading and writing, deny-read/write shares nothing.
#pragma once

#include <string>

#include "platform/files.h"

namespace plat {

// Deny-write (0x20) lets others read but not write; two of our deny-write
// holders shut each other out (on POSIX a write lock on our own third
// byte, 2^32 + 2, besides a read lock on the emulator's byte).  The
// installer holds the download list so while it replaces it: nodes go on
// reading, a second installer is refused until it lets go.  On Windows the
// holder shares reading and deletion, so that the file can be renamed while
// it is held.
enum class ShareMode { DenyNone = 0x40, DenyReadWrite = 0x10, DenyWrite = 0x20 };

enum class OpenFor {
  Read,      // an existing file, for reading
  Create,    // created or emptied, for writing
  Append,    // created when missing, for writing at its end
};

// Opens path (its name resolved as ResolveName) under a sharing mode.  A
// conflict with another holder gives EACCES, as DOS gives a sharing
// violation; an existing file is not emptied or changed then, and a file
// that the refused open has made stays (another program may have opened it
// by then), empty unless that one writes it.  Only an ordinary file is
// opened: the name is opened without waiting (a FIFO or a device never holds
// the open) and anything but an ordinary file is refused with EINVAL before
// any lock is taken or anything is emptied.
int OpenShared(const std::string& path, OpenFor how, ShareMode share, File& out);

// Makes path a new, empty file for writing (and reading back) under the
// sharing mode, never through a link: whatever is under the name (matched
// as ResolveName) and is not a folder is removed first -- a link itself,
// never what it names -- and the file is then created exclusively without
// following a link, so that a name planted in between is refused (EEXIST)
// rather than written through.  A folder there is refused (EISDIR), and so
// is a file that someone holds open under a sharing mode (EACCES, as DOS
// refuses it): what is being written or read there is not taken away.  The
// file is held under its mode from the moment it has its name (on Linux it
// is made nameless, locked, and then linked in; elsewhere where that cannot
// be done, locked right after its creation), so nobody sees it half made.
// Owner and mode are then given through the File (GiveOwnership), never by
// name.
int CreateFresh(const std::string& path, ShareMode share, File& out);

}  // namespace plat
