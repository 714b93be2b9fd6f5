// One run of a program at a time per file: a hold on a file that a second
// run of the same kind cannot take while the first lives.  For the
// combiner, which holds the control file of a download for the whole of
// its run, so that two runs never build, check or delete the same download
// at once.
//
// On POSIX the hold is an open-file-description lock (F_OFD_SETLK) on a
// byte far past any real data, next to the bytes that the sharing modes
// use (platform/share.h): byte 2^32 + 2, which nothing else locks.  A run
// that may write the file takes a write lock there; a run that may only
// read it takes a read lock and then makes sure that nobody else holds one
// (two such runs starting at the same instant may then both give way, which
// is safe).  The lock goes with the descriptor, and with the process
// however it ends.  On Windows the file is opened sharing nothing but its
// deletion, so a second open for reading fails with a sharing violation
// while the first run lives, and the first run can still delete the file.
#pragma once

#include <string>

#include "platform/files.h"

namespace plat {

// Opens the ordinary file found under path (ResolveName) for reading, at its
// start, and holds it for this run.  0; EBUSY when another run holds it;
// EINVAL when it is not an ordinary file (never waiting on a FIFO or a
// device); or another errno value.  The hold lasts while out is open.
int HoldForRun(const std::string& path, File& out);

}  // namespace plat
