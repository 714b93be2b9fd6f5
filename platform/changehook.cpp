#include "platform/changehook.h"

#include <atomic>

namespace plat {
namespace {
ChangeHook g_hook = nullptr;
}  // namespace

ChangeHook SetChangeHook(ChangeHook hook) {
  ChangeHook old = g_hook;
  g_hook = hook;
  return old;
}

void BeforeChange(Change what) {
  if (g_hook != nullptr) g_hook(what);
}

}  // namespace plat

namespace plat {
namespace {
TakenHook g_taken = nullptr;
std::atomic<bool> g_threads_refused{false};
}  // namespace

TakenHook SetTakenHook(TakenHook hook) {
  TakenHook old = g_taken;
  g_taken = hook;
  return old;
}

void AfterTaking(int fd) {
  if (g_taken != nullptr) g_taken(fd);
}

void RefuseThreads(bool refused) { g_threads_refused = refused; }

bool ThreadsRefused() { return g_threads_refused; }

}  // namespace plat
