// Read first by every test source of the Windows build: the few POSIX
// helpers the tests use that Windows' C runtime lacks.
#pragma once

#ifdef _WIN32
#include <direct.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

// Makes a fresh folder from a template ending in "XXXXXX", as POSIX's
// mkdtemp does; the template, filled in, or nullptr.
inline char* mkdtemp(char* tmpl) {
  const size_t len = strlen(tmpl);
  if (len < 6 || strcmp(tmpl + len - 6, "XXXXXX") != 0) return nullptr;
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned seed = static_cast<unsigned>(GetTickCount64() ^ (GetCurrentProcessId() << 16));
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = len - 6; i < len; ++i) {
      seed = seed * 1103515245u + 12345u;
      tmpl[i] = kChars[(seed >> 16) % (sizeof kChars - 1)];
    }
    if (CreateDirectoryA(tmpl, nullptr)) return tmpl;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}
#endif
