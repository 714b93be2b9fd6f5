// A seam for tests that stop a program part-way through its work on the
// disk.  When a hook is set, every change that the platform layer makes to
// the file system calls it just before the change is made: a file created
// (or emptied by its creation), each write of a file's bytes, each kernel
// copy into a file, a file cut back, a rename, a delete, a folder made, and
// a file's bytes put on the disk (fsync), so that a test can see that it is.
// (A shared open that replaces a file calls it for the creation and then,
// once the file is open and before its locks are asked for, for the cut.)  A
// test sets a hook that ends the process at the n-th change, for every n,
// and looks at what each stop leaves behind, or one that holds the process
// at a change while the test acts.  The programs never set one.
#pragma once

namespace plat {

enum class Change { Create, Write, Copy, Truncate, Rename, Delete, MakeDirectory, Sync };

using ChangeHook = void (*)(Change what);

// Sets the hook (nullptr: none); gives the one it replaces.
ChangeHook SetChangeHook(ChangeHook hook);

// Called by the platform layer before each change.
void BeforeChange(Change what);

}  // namespace plat

// One more seam of the same kind, for tests of what a program does when the
// world moves under it.
namespace plat {

// Called after bytes of a file were taken for a copy (a kernel copy of a
// chunk, or a read of one into memory) and before anything else is done
// with them, with the descriptor they came from.  A test changes the file
// there, as a downloader still writing it would.
using TakenHook = void (*)(int fd);

// Sets the hook (nullptr: none); gives the one it replaces.
TakenHook SetTakenHook(TakenHook hook);

// Called by the platform layer after each chunk taken for a copy.
void AfterTaking(int fd);

}  // namespace plat
