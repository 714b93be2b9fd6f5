// What the Windows side of the platform layer shares among its files: UTF-8
// names to the wide Win32 calls and back, Win32 errors as the errno values
// the callers word their messages from, and the handle behind a File.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace plat::win {

// UTF-8 (the programs' strings) to UTF-16 (Win32's), and back.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// The errno value a Win32 error stands for: a sharing or lock violation and
// a refused access are EACCES, a full disk ENOSPC, a missing file or folder
// ENOENT, an existing one EEXIST; anything unknown EIO.
int ErrnoOf(DWORD error);
// ErrnoOf(GetLastError()).
int LastErrno();

// The Win32 handle of an open File.
HANDLE HandleOf(const File& file);

// Wraps a handle as a File (a C runtime descriptor in binary mode, which
// owns the handle from then on); 0 or an errno value (the handle is closed
// then).
int Adopt(HANDLE handle, File& out);

// Is c a folder separator ('\' or '/')?
inline bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace plat::win
