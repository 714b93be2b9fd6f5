// Runs of the built mendrix on control files made to do harm, at the limits
// of the format, and with no room for a second thread.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <map>

#include "combine/append.h"
#include "fixture.h"
#include "mendrix_text.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& name : fixture::ListFolder(dir)) files[name] = ReadFile(dir / name);
  return files;
}

// The terminal sees no control character but the line ends.
void ExpectPrintable(const std::string& out) {
  for (char c : out) {
    auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\n' || (byte >= 32 && byte != 127)) << "byte " << int{byte} << " in: " << out;
  }
}

// Each is refused before anything is created or emptied: the NUL one would
// otherwise empty the part DATA.001, the others put their bytes on the
// caller's terminal.
TEST(MendrixHostile, ControlCharactersInTheTargetName) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string line1;
    int byte;
  } cases[] = {
      {"NUL", "DATA.001\0.Z"s, 0},
      {"ESC, a clipboard write", "\x1b]52;c;ZXZpbA==\a.ZIP", 27},
      {"ESC, erase the line", "DATA.ZIP\x1b[2K", 27},
      {"CR inside the name", "GOOD.ZIP\rEVIL.ZIP", 13},
      {"DEL", "DA\x7fTA.ZIP", 127},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    WriteFile(dir / "DATA.CTL", c.line1 + "\r\n1\r\n0\r\n9\r\n0\r\n");
    WriteFile(dir / "DATA.001", "part one!");
    WriteFile(dir / "DATA.ZIP", "an older download");
    auto before = Snapshot(dir.path());
    auto r = RunIn(dir.path(), kMendrix, "y\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, kBanner + "The control file DATA.CTL is not usable, line 1: the target name holds a "
                               "control character (byte " +
                         std::to_string(c.byte) + ").\nNothing was changed.\n");
    ExpectPrintable(r.out);
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

// The most parts the format allows is accepted (three digits of a part
// number): 999 parts build, and every one lands in order.
TEST(MendrixHostile, TakesTheMostParts) {
  Scratch dir;
  std::vector<std::size_t> sizes(999);
  std::size_t total = 0;
  for (std::size_t k = 0; k < sizes.size(); ++k) total += sizes[k] = 1 + k % 5;
  Download d = Split("MANY.ZIP", fixture::Pattern(total, 8), sizes);
  Lay(dir.path(), d, "MANY.CTL");
  auto r = RunIn(dir.path(), kMendrix, "n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Success("MANY.ZIP", 999, false));
  EXPECT_EQ(ReadFile(dir / "MANY.ZIP"), d.data);
}

// A control file naming itself, in either case, with a z in its name (the
// last letter, where a case fold that stops short goes wrong).
TEST(MendrixHostile, AControlFileNamingItselfIsRefused) {
  const struct {
    const char* control;
    const char* target;
  } cases[] = {{"zz.ctl", "zz.ctl"}, {"zz.ctl", "ZZ.CTL"}, {"ZZ.CTL", "zz.ctl"}, {"Zz.cTl", "zZ.CtL"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " naming " + c.target);
    Scratch dir;
    WriteFile(dir / c.control, std::string(c.target) + "\r\n1\r\n0\r\n3\r\n0\r\n");
    WriteFile(dir / "zz.001", "abc");
    auto before = Snapshot(dir.path());
    auto r = RunIn(dir.path(), kMendrix, "y\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, kBanner + "The control file " + c.control +
                         " names itself as the file to build.\nNothing was changed.\n");
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

// No second thread or process to be had (a process limit of one for the
// user it runs as): the run needs none and gives the same result, where it
// once aborted with a full, unchecked target.
TEST(MendrixHostile, AProcessLimitGivesTheSameRun) {
#ifdef _WIN32
  GTEST_SKIP() << "a process limit for another user is set through POSIX setpriv and prlimit";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  const char* setpriv = "/usr/bin/setpriv";
  const char* prlimit = "/usr/bin/prlimit";
  if (!fs::exists(setpriv) || !fs::exists(prlimit)) GTEST_SKIP() << "setpriv or prlimit is not installed";
  Scratch dir;
  fs::permissions(dir.path(), fs::perms::all);
  // Several chunks in the first part.
  const std::size_t first = 3 * combine::PartAppender::kChunk + 3;
  Download d = Split("DATA.ZIP", fixture::Pattern(first + 1000, 9), {first, 1000});
  Lay(dir.path(), d, "DATA.CTL");
  const std::vector<std::string> as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                              prlimit, "--nproc=1"};
  // The limit holds: the user can start nothing more.
  auto probe_args = as_nobody;
  probe_args.insert(probe_args.end(), {"/bin/sh", "-c", "exec 2>/dev/null; /bin/true & wait $!"});
  auto probe = RunIn(dir.path(), setpriv, "", probe_args);
  ASSERT_NE(probe.status, 0) << "the process limit did not hold";

  // A sanitizer's leak check needs a thread of its own at the exit.
  const char* old = std::getenv("ASAN_OPTIONS");
  std::string saved = old ? old : "";
  setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
  auto args = as_nobody;
  args.push_back(kMendrix);
  auto r = RunIn(dir.path(), setpriv, "n\n", args);
  if (old)
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Success("DATA.ZIP", 2, false));
  EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.data);
#endif
}

}  // namespace
