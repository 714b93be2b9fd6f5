#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace plat {
namespace {

std::atomic<int> g_noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void NoteSignal(int sig) {
  int none = 0;
  g_noted.compare_exchange_strong(none, sig);
}

// Which of them were caught here; one that was ignored when the program
// started (nohup, a background job) stays ignored.
bool g_caught[3] = {};

void Set(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void CatchStopSignals() {
  for (int i = 0; i < 3; ++i) {
    struct sigaction old {};
    if (sigaction(kStopSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    Set(kStopSignals[i], NoteSignal);
    g_caught[i] = true;
  }
}

int StopSignal() { return g_noted.load(); }

void ReleaseStopSignals() {
  for (int i = 0; i < 3; ++i)
    if (g_caught[i]) {
      Set(kStopSignals[i], SIG_DFL);
      g_caught[i] = false;
    }
}

void EndBySignal(int sig) {
  Set(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);  // the signal was ignored when the program started
}

}  // namespace plat
