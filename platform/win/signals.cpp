#include "platform/signals.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/win/host.h"

// Windows has no signals for a console program: Ctrl+C, Ctrl+Break and the
// closing of its console (or the end of the session) reach it as console
// control events, each on a thread of its own.  They are noted as the
// signals the C runtime names for them: Ctrl+C as SIGINT, Ctrl+Break as
// SIGBREAK, a close, logoff or shutdown as SIGTERM.

namespace plat {
namespace {

std::atomic<int> g_noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

bool g_caught = false;

int SignalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;
  }
}

BOOL WINAPI NoteEvent(DWORD event) {
  int none = 0;
  g_noted.compare_exchange_strong(none, SignalOf(event));
  // The system ends the process as soon as the handler of a close returns:
  // this thread waits instead, so that the program can tidy up and end by
  // EndBySignal (Windows gives it a few seconds before it ends it anyway).
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void CatchStopSignals() {
  if (!g_caught) g_caught = SetConsoleCtrlHandler(NoteEvent, TRUE) != 0;
}

int StopSignal() { return g_noted.load(); }

void ReleaseStopSignals() {
  if (g_caught) SetConsoleCtrlHandler(NoteEvent, FALSE);
  g_caught = false;
}

void EndBySignal(int sig) {
  // No process ends "by a signal" on Windows: its status is 128 + the
  // signal's number, as a POSIX shell would report it.
  std::fflush(nullptr);
  std::_Exit(128 + sig);
}

}  // namespace plat
