// Reading the board's files, and the failures that say why.
#include "install/boardfile.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "scratch.h"

namespace {

using testing_install::Scratch;

TEST(ReasonFailure, TheReasonFollowsTheNameOrEndsTheLine) {
  const struct {
    const char* format;
    int error;
    std::string text;
  } cases[] = {
      {"Error!  Could not read %s\r\n\n", EIO, "Error!  Could not read C:\\PCB\\CMD.LST: " + plat::ErrorText(EIO) + "\r\n\n"},
      {"Error!  Could not write %s; nothing was added\r\n\n", ENOSPC,
       "Error!  Could not write C:\\PCB\\CMD.LST: " + plat::ErrorText(ENOSPC) + "; nothing was added\r\n\n"},
      {"Error!  Could not write %s, and part of a record is left at its end\r\n\n", EFBIG,
       "Error!  Could not write C:\\PCB\\CMD.LST: " + plat::ErrorText(EFBIG) +
           ", and part of a record is left at its end\r\n\n"},
      {"Error!  Could not restore %s from its backup\r\n\n", EACCES,
       "Error!  Could not restore C:\\PCB\\CMD.LST from its backup: " + plat::ErrorText(EACCES) + "\r\n\n"},
  };
  for (const auto& c : cases) {
    install::Failure failed = install::ReasonFailure(c.format, "C:\\PCB\\CMD.LST", c.error);
    EXPECT_EQ(install::FormatMessage(failed.format, failed.arg), c.text) << c.format;
  }
}

TEST(ReadRest, GivesTheReasonItStopped) {
  Scratch s;
  s.Write("c/CMD.LST", "what the list holds");
  s.Write("c/FOLDER/keep", "");
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {s.Path("c/CMD.LST"), 0},
      {s.Path("c/FOLDER"), EISDIR},  // a read of a folder fails
      {"/dev/zero", EFBIG},          // never ends: stopped past any board file's length
  };
  for (const auto& c : cases) {
    plat::File f;
    ASSERT_EQ(plat::OpenExisting(c.path, f), 0) << c.path;
    std::string content;
    EXPECT_EQ(install::ReadRest(f, content), c.error) << c.path;
    if (c.error == 0) {
      EXPECT_EQ(content, "what the list holds");
    }
    if (c.error == EFBIG) {
      EXPECT_GT(content.size(), static_cast<std::size_t>(install::kMaxBoardFile));
    }
  }
}

}  // namespace
