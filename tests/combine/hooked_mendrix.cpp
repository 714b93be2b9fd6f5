// Built into a copy of mendrix for the tests (mendrix_hooked): the platform
// layer's test hooks, set from the environment before main runs, for runs
// that need to see the order of the changes on the disk or have the world
// move at an exact point of the copy.  The real mendrix never sets them.
//
//   MENDRIX_CHANGES=<file>   each change the platform layer is about to make
//                            is appended to <file> as a line: Create, Write,
//                            Copy, Truncate, Rename, Delete, MakeDirectory,
//                            Sync
//   MENDRIX_CUT=<n>:<length>:<file>
//                            after the n-th chunk taken for a copy (counted
//                            from 1), <file> is cut to <length> bytes, as
//                            another program would cut it
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/changehook.h"

namespace {

const char* const kNames[] = {"Create", "Write", "Copy", "Truncate", "Rename", "Delete", "MakeDirectory", "Sync"};

std::FILE* g_log = nullptr;

void Record(plat::Change what) {
  std::fprintf(g_log, "%s\n", kNames[static_cast<int>(what)]);
  std::fflush(g_log);
}

long g_cut_at = 0;
long g_taken = 0;
std::uintmax_t g_cut_to = 0;
std::string g_cut_file;

void CutAfterTaking(int) {
  if (++g_taken != g_cut_at) return;
  std::error_code ec;
  std::filesystem::resize_file(g_cut_file, g_cut_to, ec);
  if (ec) std::fprintf(stderr, "mendrix_hooked: cannot cut %s: %s\n", g_cut_file.c_str(), ec.message().c_str());
}

bool SetHooks() {
  if (const char* log = std::getenv("MENDRIX_CHANGES")) {
    g_log = std::fopen(log, "a");
    if (g_log != nullptr) plat::SetChangeHook(Record);
  }
  if (const char* cut = std::getenv("MENDRIX_CUT")) {
    std::string cut_setting = cut;
    auto first = cut_setting.find(':'), second = cut_setting.find(':', first + 1);
    if (first != std::string::npos && second != std::string::npos) {
      g_cut_at = std::stol(cut_setting.substr(0, first));
      g_cut_to = std::stoull(cut_setting.substr(first + 1, second - first - 1));
      g_cut_file = cut_setting.substr(second + 1);
      plat::SetTakenHook(CutAfterTaking);
    }
  }
  return true;
}

const bool g_hooks_set = SetHooks();

}  // namespace
