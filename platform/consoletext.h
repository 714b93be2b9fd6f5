// Text for the user's console: names in any script shown as they are, and
// the console window that a program started on its own keeps open.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// The printf checking of the host's C library for the formatting calls
// below: the build names the host's format (PLAT_PRINTF_FORMAT, in
// platform/CMakeLists.txt).
#define PLAT_PRINTF_LIKE(f, a) __attribute__((format(PLAT_PRINTF_FORMAT, f, a)))

namespace plat {

// UTF-8 as UTF-16 for a console that takes text in it: each byte that
// starts no valid sequence (a stray continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF, a sequence cut short) is one U+FFFD.
std::u16string ConsoleUtf16(std::string_view utf8);

// Writes UTF-8 text to stream: on a Windows console as UTF-16, so that every
// name shows right whatever code page the console has; to a file or a pipe
// (and on every other host) as the bytes given.  0 or an errno value.
int PutText(std::FILE* stream, std::string_view text);

// printf through PutText: the number of bytes formatted, or -1 when the
// text could not be formatted or written.
int PrintTo(std::FILE* stream, const char* format, ...) PLAT_PRINTF_LIKE(2, 3);
int Print(const char* format, ...) PLAT_PRINTF_LIKE(1, 2);

// Should a program end by waiting for a key before its console goes?  Only
// when the console is its own, which is how a program started from
// Explorer has it (the count of processes on the console is 1, the program
// alone; the window closes as it ends), the console is its standard input,
// and the program has shown something there to be read.  Never when it
// shares the console with the shell it was started from, when its input is
// redirected, or without a console (0); nor when it wrote nothing there (a
// program that another one starts in a console of its own and that says
// nothing, as peekrow's lookups, does not keep that one waiting).
bool HoldsConsoleAtExit(unsigned processes_on_console, bool input_is_console, bool output_shown);

// What such a program says before it waits.
inline constexpr const char* kCloseWindowPrompt = "Press any key to close this window.";

}  // namespace plat
