#include "platform/changehook.h"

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
}  // namespace

TakenHook SetTakenHook(TakenHook hook) {
  TakenHook old = g_taken;
  g_taken = hook;
  return old;
}

void AfterTaking(int fd) {
  if (g_taken != nullptr) g_taken(fd);
}

}  // namespace plat
