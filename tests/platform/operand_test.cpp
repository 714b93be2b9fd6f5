// Command-line operands read as the host's shell hands them over.
#include "platform/operand.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include "win/process.h"
#endif

namespace {

#ifdef _WIN32
// A drive-relative path from that drive's current folder, which the shell
// keeps for each drive; a '"' at the end (from "...\") dropped.
TEST(OperandPath, AsCmdAndPowerShellHandThemOver) {
  wintest::DriveFolder current("Q:", "Q:\\Downloads\\My Files");
  struct Case {
    const char* operand;
    const char* path;
  };
  const Case cases[] = {
      {"Q:ROOT.CTL", "Q:\\Downloads\\My Files\\ROOT.CTL"},
      {"q:root.ctl", "Q:\\Downloads\\My Files\\root.ctl"},
      {"Q:", "Q:\\Downloads\\My Files\\"},
      {"Q:..\\ROOT.CTL", "Q:\\Downloads\\ROOT.CTL"},
      {"Q:ROOT.CTL\"", "Q:\\Downloads\\My Files\\ROOT.CTL"},
      {"Q:\"", "Q:\\Downloads\\My Files\\"},
      {"C:\\Users\\me\\My Downloads\"", "C:\\Users\\me\\My Downloads"},
      {"My Downloads\"", "My Downloads"},
      {"Q:\\ROOT.CTL", "Q:\\ROOT.CTL"},
      {"Q:/ROOT.CTL", "Q:/ROOT.CTL"},
      {"sub\\ROOT.CTL", "sub\\ROOT.CTL"},
      {"ROOT.CTL", "ROOT.CTL"},
      {"\"", "\""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operand);
    EXPECT_EQ(plat::OperandPath(c.operand), c.path);
  }
}
#endif

// A POSIX shell hands the path over as typed: '"' and ':' are parts of names.
TEST(OperandPath, AsTypedOnPosix) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows reads drive-relative paths and a stray quote (above)";
#endif
  for (const char* operand : {"D:ROOT.CTL", "D:", "My Downloads\"", "dir/ROOT.CTL", "\"", ""}) {
    SCOPED_TRACE(operand);
    EXPECT_EQ(plat::OperandPath(operand), operand);
  }
}

}  // namespace
