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
