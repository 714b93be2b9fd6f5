/*
 * Keeps the two test hooks in file-level pointers; each call runs its hook only when one is set,
 * and each setter hands back the hook it replaced.
 */
#include "platform/changehook.h"

#include <utility>

namespace plat {
namespace {
ChangeHook g_hook = nullptr;
TakenHook g_taken = nullptr;
}  // namespace

ChangeHook SetChangeHook(ChangeHook hook) { return std::exchange(g_hook, hook); }

void BeforeChange(Change what) {
  if (g_hook != nullptr) g_hook(what);
}

TakenHook SetTakenHook(TakenHook hook) { return std::exchange(g_taken, hook); }

void AfterTaking(int fd) {
  if (g_taken != nullptr) g_taken(fd);
}

}  // namespace plat
