// The program's own path, however it was started.  The end-to-end tests of
// peekrow start a copy through PATH and through relative paths; here the
// test program checks itself against the path its build gave it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/self.h"

namespace fs = std::filesystem;

TEST(ProgramPath, IsTheRunningFileWhateverArgvZeroSays) {
  const std::string built = fs::canonical(PLATFORM_TESTS_PROGRAM).string();
  const char* argv0s[] = {nullptr, "", "platform_tests", "./somewhere/else", "/no/such/program"};
  for (const char* argv0 : argv0s) {
    EXPECT_EQ(plat::ProgramPath(argv0), built) << (argv0 ? argv0 : "(null)");
    EXPECT_EQ(plat::ProgramDir(argv0), fs::path(built).parent_path().string() + char(fs::path::preferred_separator))
        << (argv0 ? argv0 : "(null)");
  }
}
