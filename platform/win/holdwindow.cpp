// Compiled into every program that links the platform layer on Windows: a
// program that Explorer started (a double click) has a console of its own,
// whose window closes the moment the program ends, before its last words
// can be read.  Such a program ends by asking for a key, after success and
// failure alike; one started from a console, or with its input redirected,
// or that showed nothing, ends as it always has (plat::HoldsConsoleAtExit).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/consoletext.h"

namespace {

bool IsModifier(WORD key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN || key == VK_RWIN ||
         key == VK_CAPITAL || key == VK_NUMLOCK || key == VK_SCROLL;
}

void WaitForKey() {
  std::fflush(stdout);
  std::fflush(stderr);
  // The console itself, wherever the standard streams point.
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE) {
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    return;
  }
  // On a line of its own, after one blank line.
  std::u16string text = plat::ConsoleUtf16(plat::kCloseWindowPrompt);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info)) {
    const COORD at = info.dwCursorPosition;
    if (at.X != 0) {
      text.insert(0, u"\n\n");
    } else if (at.Y > 0) {
      std::wstring above(static_cast<std::size_t>(info.dwSize.X), L' ');
      DWORD read = 0;
      ReadConsoleOutputCharacterW(out, above.data(), static_cast<DWORD>(above.size()),
                                  COORD{0, static_cast<SHORT>(at.Y - 1)}, &read);
      if (above.find_first_not_of(L' ') < read) text.insert(0, u"\n");
    }
  }
  DWORD written = 0;
  WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  // Keys typed while the program ran are not the answer.
  FlushConsoleInputBuffer(in);
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(in, &record, 1, &read) || read == 0) break;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !IsModifier(record.Event.KeyEvent.wVirtualKeyCode))
      break;
  }
  WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
  CloseHandle(in);
  CloseHandle(out);
}

// Where the console's cursor stood when the program started: it has shown
// something when the cursor stands elsewhere at the end.
COORD g_start_cursor{-1, -1};
unsigned g_processes = 0;
bool g_input_is_console = false;

COORD ConsoleCursor() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return COORD{-1, -1};
  const bool known = GetConsoleScreenBufferInfo(out, &info) != 0;
  CloseHandle(out);
  return known ? info.dwCursorPosition : COORD{-1, -1};
}

void AtExit() {
  const COORD now = ConsoleCursor();
  const bool shown = now.X != g_start_cursor.X || now.Y != g_start_cursor.Y;
  if (plat::HoldsConsoleAtExit(g_processes, g_input_is_console, shown)) WaitForKey();
}

struct HoldConsole {
  HoldConsole() {
    DWORD ids[2];
    g_processes = GetConsoleProcessList(ids, 2);
    DWORD mode = 0;
    g_input_is_console = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
    // Only a program that may hold its console looks further.
    if (plat::HoldsConsoleAtExit(g_processes, g_input_is_console, true)) {
      g_start_cursor = ConsoleCursor();
      std::atexit(AtExit);
    }
  }
};

const HoldConsole hold_console;

}  // namespace
