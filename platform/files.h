// File services as the DOS programs knew them, on a POSIX or a Windows host:
// a wildcard directory search, names that match regardless of case, whole
// reads and writes, lengths, deletion.  Every call that can fail returns 0
// or an errno value (on Windows, the Win32 error mapped to one), or, when it
// also answers with a value, a Result holding both; the caller words the
// message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace plat {

// An open file descriptor that closes itself (on Windows a C runtime
// descriptor over the Win32 handle, in binary mode).  Close() reports the
// outcome of the close, which matters for a file that was written.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(other.release()) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  int release();

  // Reads until n bytes are in or the file ends; the count read, or the
  // error.
  Result<std::int64_t> Read(void* buf, std::size_t n);
  // Reads up to n bytes at offset without moving the file position; the
  // count read (short only at the end of the file), or the error.
  Result<std::int64_t> ReadAt(void* buf, std::size_t n, std::int64_t offset);
  // Writes all n bytes; 0 or an errno value.
  int WriteAll(const void* buf, std::size_t n);
  // Moves the file position to offset; 0 or an errno value.
  int Seek(std::int64_t offset);
  // Cuts (or extends) the file to length bytes; 0 or an errno value.
  int Truncate(std::int64_t length);
  // Puts what was written on the disk itself (fsync); 0 or an errno value.
  int Sync();
  // The open file's length in bytes, or the error.
  Result<std::int64_t> Length() const;
  // Closes the descriptor; 0 or an errno value.
  int Close();

 private:
  // Closes fd the host's way; 0 or an errno value.
  static int CloseDescriptor(int fd);

  int fd_ = -1;
};

// Does name match the DOS wildcard pattern ('*' any run, '?' any one
// character)?  Letters are compared without regard to case.
bool WildMatch(std::string_view pattern, std::string_view name);

// The first ordinary file in dir whose name matches pattern.  Directories,
// links to anything but files, and hidden files (a leading dot) are passed
// over.  Matches are taken in byte order of their names, so the answer never
// depends on the order the file system keeps.
std::optional<std::string> FindFirst(const std::string& dir, std::string_view pattern);

// Every file that FindFirst would consider, in the same order (the first is
// its answer).
std::vector<std::string> FindAll(const std::string& dir, std::string_view pattern);

// The name under which path exists: path itself when it does; otherwise the
// entry of its folder whose name equals its last component regardless of
// case (the first in byte order when several do).  nullopt when none.
std::optional<std::string> ResolveName(const std::string& path);

// Opens an existing file for reading, its name resolved as ResolveName.
int OpenExisting(const std::string& path, File& out);

// Creates path empty for writing (and reading back), replacing a file that answers to that
// name (ResolveName); a symbolic link there is never followed (ELOOP).
int CreateEmpty(const std::string& path, File& out);

// The length of the file found under path (ResolveName), or why it cannot
// be opened or measured.
Result<std::int64_t> FileLength(const std::string& path);

// Deletes the file found under path (ResolveName); 0 or an errno value.
int Delete(const std::string& path);

// The text of an errno value.
std::string ErrorText(int error);

}  // namespace plat
