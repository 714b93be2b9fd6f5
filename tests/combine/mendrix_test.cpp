// Runs of the built mendrix in scratch folders.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/mount.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <sys/statvfs.h>
#endif

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "fixture.h"
#ifdef _WIN32
#include "win/process.h"
#endif
#include "mendrix_text.h"
#include "combine/append.h"
#include "combine/crc32.h"
#include "combine/partcheck.h"
#include "platform/version.h"

namespace {

using namespace fixture;

Download Sample() { return Split("DATA.ZIP", fixture::Pattern(50000, 1), {20000, 20000, 10000}); }

// The sample laid in dir with its control file DATA.CTL.
Download LaySample(const fs::path& dir) {
  Download d = Sample();
  Lay(dir, d, "DATA.CTL");
  return d;
}

// Arguments as a trace line.
std::string Words(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& a : args) line += a + " ";
  return line;
}

TEST(Mendrix, AnswersToTheDeletePrompt) {
  const struct {
    const char* input;
    bool deletes;
  } cases[] = {
      {"y\n", true}, {"Y\n", true}, {"yes\n", true}, {"Yes\r\n", true}, {"y", true},
      {"n\n", false}, {" y\n", false}, {"\n", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Scratch dir;
    Download d = LaySample(dir.path());
    auto r = RunIn(dir.path(), kMendrix, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Success("DATA.ZIP", 3, c.deletes));
    EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.data);
    std::vector<std::string> left = c.deletes ? std::vector<std::string>{"DATA.ZIP"}
                                              : std::vector<std::string>{"DATA.001", "DATA.002", "DATA.003", "DATA.CTL", "DATA.ZIP"};
    EXPECT_EQ(ListFolder(dir.path()), left);
  }
}

TEST(Mendrix, BlockEdgesAndEmptyParts) {
  Scratch dir;
  // Parts at and around the 16384-byte block, and empty ones.
  std::vector<std::size_t> sizes = {16384, 32768, 16385, 0, 1, 16383, 49153, 0};
  std::size_t total = 0;
  for (auto s : sizes) total += s;
  Download d = Split("BIG.BIN", fixture::Pattern(total, 2), sizes);
  Lay(dir.path(), d, "BIG.CTL");
  std::filesystem::remove(dir / "BIG.008");  // an absent part of length 0 passes too
  auto r = RunIn(dir.path(), kMendrix, "n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Success("BIG.BIN", 8, false));
  EXPECT_EQ(ReadFile(dir / "BIG.BIN"), d.data);
}

TEST(Mendrix, NoControlFile) {
  Scratch dir;
  WriteFile(dir / "DATA.001", "x");
  std::filesystem::create_directory(dir / "DIR.CTL");  // a folder is not a control file
  auto r = RunIn(dir.path(), kMendrix, "y\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner + "No control file found in this directory.\n\n");
  EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"DATA.001", "DIR.CTL"}));
}

TEST(Mendrix, MissingPartReport) {
  for (bool empty_file : {false, true}) {
    SCOPED_TRACE(empty_file ? "empty part file" : "absent part file");
    Scratch dir;
    Download d = LaySample(dir.path());
    if (empty_file)
      WriteFile(dir / "DATA.002", "");
    else
      std::filesystem::remove(dir / "DATA.002");
    auto r = RunIn(dir.path(), kMendrix, "y\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, kBanner + Building("DATA.ZIP", 3) + Loaded(1) +
                         "Loading part 2...\n\nPart 2 (DATA.002) is missing!\n"
                         "Please locate and place in this directory\n"
                         "or redownload part:\n"
                         "   file: DATA.ZIP\n"
                         "   part: 2\n"
                         " offset: 20000\n"
                         " length: 20000\n");
    EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.parts[0]);
    EXPECT_TRUE(std::filesystem::exists(dir / "DATA.CTL"));
  }
}

TEST(Mendrix, WrongSizeReport) {
  Scratch dir;
  Download d = LaySample(dir.path());
  WriteFile(dir / "DATA.001", d.parts[0] + "extra");
  auto r = RunIn(dir.path(), kMendrix, "y\n");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, kBanner + Building("DATA.ZIP", 3) +
                       "Loading part 1...\n\nPart 1 (DATA.001) is improper size!\n"
                       "expected size: 20000\n"
                       "  actual size: 20005\n\n"
                       "Please redownload part:\n"
                       "   part: 1\n"
                       " offset: 0\n"
                       " length: 20000\n");
  EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), "");  // a failure at part 1 leaves an empty target
}

TEST(Mendrix, SizesAreComparedInSixtyFourBits) {
  Scratch dir;
  Download d = Split("HUGE.BIN", "12345", {5});
  Lay(dir.path(), d, "HUGE.CTL");
  // 4 GiB + 5 bytes, sparse: its low 32 bits say 5.
  std::filesystem::resize_file(dir / "HUGE.001", (std::uintmax_t{1} << 32) + 5);
  auto r = RunIn(dir.path(), kMendrix, "y\n");
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.out.find("  actual size: 4294967301\n"), std::string::npos) << r.out;
}

TEST(Mendrix, CheckValueReport) {
  Scratch dir;
  Download d = LaySample(dir.path());
  std::string bad = d.parts[1];
  bad[12345] ^= 0x01;
  WriteFile(dir / "DATA.002", bad);
  auto r = RunIn(dir.path(), kMendrix, "y\n");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.out, kBanner + Building("DATA.ZIP", 3) + Loaded(1) +
                       "Loading part 2...\n\nPart 2 failed CRC check!\n"
                       "\nPlease redownload part:\n"
                       "   part: 2\n"
                       " offset: 20000\n"
                       " length: 20000\n");
  EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.parts[0]);  // cut back to the parts that passed
  EXPECT_EQ(ListFolder(dir.path()).size(), 5u);
}

TEST(Mendrix, ZeroPartsBuildsAnEmptyTarget) {
  Scratch dir;
  WriteFile(dir / "NONE.CTL", "NONE.ZIP\r\n0\r\n");
  WriteFile(dir / "NONE.001", "not a part of anything");
  auto r = RunIn(dir.path(), kMendrix, "y\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Success("NONE.ZIP", 0, true));
  EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"NONE.001", "NONE.ZIP"}));
}

TEST(Mendrix, TakesTheFirstControlFileInNameOrderAndSaysSo) {
  Scratch dir;
  Download a = Split("A.ZIP", "aaaa", {4});
  Download b = Split("B.ZIP", "bbbb", {4});
  Lay(dir.path(), b, "B.CTL");
  Lay(dir.path(), a, "A.CTL");
  auto r = RunIn(dir.path(), kMendrix, "y\n");
  EXPECT_EQ(r.status, 0);
  std::string expected = Success("A.ZIP", 1, true);
  expected.insert(kBanner.size(), "Using A.CTL (2 control files here)\n");
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"A.ZIP", "B.001", "B.CTL"}));
}

// An existing target is replaced by a file of the run's own: another name
// of the old file (a hard link) keeps the old bytes.
TEST(Mendrix, OverwritesAnExistingTarget) {
  for (bool second_name : {false, true}) {
    SCOPED_TRACE(second_name ? "the old target has a second name" : "a plain old target");
    Scratch dir;
    Download d = LaySample(dir.path());
    const std::string old = fixture::Pattern(90000, 9);
    WriteFile(dir / "DATA.ZIP", old);
    if (second_name) std::filesystem::create_hard_link(dir / "DATA.ZIP", dir / "KEEP.ZIP");
    auto r = RunIn(dir.path(), kMendrix, "n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.data);
    if (second_name) {
      EXPECT_EQ(ReadFile(dir / "KEEP.ZIP"), old);
    }
  }
}

TEST(Mendrix, FindsLowerCaseNames) {
  Scratch dir;
  Download d = Sample();
  fixture::WriteFile(dir / "data.ctl", d.control);
  for (int k = 1; k <= 3; ++k)
    WriteFile(dir / ("data.00" + std::to_string(k)), d.parts[static_cast<std::size_t>(k - 1)]);
  WriteFile(dir / "data.zip", "an older download");  // replaced, not left beside DATA.ZIP
  auto r = RunIn(dir.path(), kMendrix, "y\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Success("DATA.ZIP", 3, true));
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"data.zip"});
  EXPECT_EQ(ReadFile(dir / "data.zip"), d.data);
}

TEST(Mendrix, RefusesUnsafeOrBrokenControlFiles) {
  const struct {
    const char* what;
    std::string control;
    const char* reason;
  } cases[] = {
      {"a path out of the folder", "../ESCAPE.ZIP\r\n0\r\n",
       "line 1: the target name must be a plain file name in this folder"},
      {"the control file itself", "DATA.CTL\r\n0\r\n", nullptr},
      {"one of its own parts", "DATA.001\r\n1\r\n0\r\n1\r\n0\r\n",
       "line 1: the target name is the name of one of its own parts"},
      {"a broken entry", "DATA.ZIP\r\n2\r\n0\r\n1\r\n0\r\n1\r\n", "line 7: missing; the file ends too soon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    WriteFile(dir / "DATA.CTL", c.control);
    WriteFile(dir / "DATA.001", "x");
    auto r = RunIn(dir.path(), kMendrix, "y\n");
    EXPECT_EQ(r.status, 2);
    std::string expected = c.reason ? kBanner + "The control file DATA.CTL is not usable, " + c.reason +
                                          ".\nNothing was changed.\n"
                                    : kBanner + "The control file DATA.CTL names itself as the file to build.\n"
                                                "Nothing was changed.\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"DATA.001", "DATA.CTL"}));
    EXPECT_EQ(ReadFile(dir / "DATA.CTL"), c.control);
  }
}

TEST(Mendrix, TargetThatCannotBeCreated) {
  Scratch dir;
  Download d = Split("DATA.ZIP", "abc", {3});
  Lay(dir.path(), d, "DATA.CTL");
  std::filesystem::create_directory(dir / "DATA.ZIP");
  auto r = RunIn(dir.path(), kMendrix, "y\n");
  EXPECT_EQ(r.status, 6);
  EXPECT_NE(r.out.find("Could not create DATA.ZIP: "), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir / "DATA.001"));
}

// A write that fails part-way (here a file size limit; a full disk gives
// the same path): nothing deleted, no success.
TEST(Mendrix, WriteFailureKeepsThePartsAndFails) {
#ifdef _WIN32
  GTEST_SKIP() << "a limit on the size of the files a program writes is POSIX's (setrlimit)";
#else
  Scratch dir;
  Download d = Split("DATA.ZIP", fixture::Pattern(160000, 3), {80000, 80000});
  Lay(dir.path(), d, "DATA.CTL");
  fixture::RunOptions options;
  options.file_size_limit = 100000;
  auto r = RunIn(dir.path(), kMendrix, "y\n", options);
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.out, kBanner + Building("DATA.ZIP", 2) + Loaded(1) +
                       "Loading part 2...\n\nCould not write part 2 to DATA.ZIP: File too large\n");
  EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.parts[0]);
  EXPECT_EQ(ReadFile(dir / "DATA.001"), d.parts[0]);
  EXPECT_EQ(ReadFile(dir / "DATA.002"), d.parts[1]);
  EXPECT_TRUE(std::filesystem::exists(dir / "DATA.CTL"));
#endif
}

// Free space is compared with what the parts add up to before the target is
// created, counting what an existing target of that name gives back: on a
// tiny tmpfs, where the test may mount one.
TEST(Mendrix, TooLittleSpaceIsRefusedBeforeAnythingIsCreated) {
#ifdef _WIN32
  GTEST_SKIP() << "a small file system to fill is a tmpfs mounted for the test, which needs Linux";
#else
  const struct {
    const char* what;
    std::vector<std::size_t> sizes;
    std::size_t old_target;  // bytes of an existing DATA.ZIP, 0 for none
    bool old_linked;         // the old target has a second name, OLD.ZIP
    std::size_t needed;      // 0: there is room
  } cases[] = {
      // 64 pages: the parts take 40, 24 are left for 160000 bytes.
      {"too little", {80000, 80000}, 0, false, 160000},
      // The parts take 26 pages and the old target 25; 13 are free, but
      // replacing the old target gives its 25 back.
      {"room once the old target goes", {50000, 50000}, 100000, false, 0},
      // The same, but another name keeps the old target's blocks.
      {"the old target keeps another name", {50000, 50000}, 100000, true, 100000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    auto disk = dir / "disk";
    std::filesystem::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights)";
    struct Unmount {
      std::string at;
      ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk.string()};
    std::size_t total = 0;
    for (auto size : c.sizes) total += size;
    Download d = Split("DATA.ZIP", fixture::Pattern(total, 3), c.sizes);
    Lay(disk, d, "DATA.CTL");
    std::string old = fixture::Pattern(c.old_target, 4);
    if (c.old_target) WriteFile(disk / "DATA.ZIP", old);
    if (c.old_linked) std::filesystem::create_hard_link(disk / "DATA.ZIP", disk / "OLD.ZIP");
    auto before = ListFolder(disk);
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(disk.c_str(), &vfs), 0);
    auto free = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
    auto r = RunIn(disk, kMendrix, "y\n");
    if (c.needed == 0) {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(ReadFile(disk / "DATA.ZIP"), d.data);
      continue;
    }
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.out, kBanner + "Not enough space for DATA.ZIP: " + std::to_string(c.needed) + " bytes are needed, " +
                         std::to_string(free) + " are free.\nNothing was changed.\n");
    EXPECT_EQ(ListFolder(disk), before);
    if (c.old_target) {
      EXPECT_EQ(ReadFile(disk / "DATA.ZIP"), old);
    }
  }
#endif
}

const std::string kHelpStart = "Usage: mendrix [OPTION]... [FOLDER | CONTROL-FILE]\n";
const std::string kVersionLine = std::string("mendrix ") + plat::kVersion + "\n";

// Options that end the run before it starts, and command lines that are
// refused: nothing in the folder is touched.
TEST(Mendrix, OptionsThatTouchNothing) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out_start;  // nullptr: nothing on standard output
    const char* err_start;  // nullptr: nothing on standard error
  } cases[] = {
      {{"-h"}, 0, "Usage: mendrix ", nullptr},
      {{"--help"}, 0, "Usage: mendrix ", nullptr},
      {{"--he"}, 0, "Usage: mendrix ", nullptr},
      {{"-y", "--help"}, 0, "Usage: mendrix ", nullptr},
      {{"-V"}, 0, "mendrix ", nullptr},
      {{"--version"}, 0, "mendrix ", nullptr},
      {{"-x"}, 64, nullptr, "mendrix: unknown option '-x'\nUsage: mendrix "},
      {{"-yx"}, 64, nullptr, "mendrix: unknown option '-x'\nUsage: mendrix "},
      {{"--bogus"}, 64, nullptr, "mendrix: unknown option '--bogus'\nUsage: mendrix "},
      {{"--yes=1"}, 64, nullptr, "mendrix: option '--yes' takes no value\nUsage: mendrix "},
      {{"--help", "-q"}, 64, nullptr, "mendrix: unknown option '-q'\nUsage: mendrix "},
      {{".", "DATA.CTL"}, 64, nullptr, "mendrix: only one folder or control file may be named\nUsage: mendrix "},
      {{"-y", "--", "-n", "x"}, 64, nullptr, "mendrix: only one folder or control file may be named\n"},
      {{"NOWHERE"}, 64, nullptr, "mendrix: NOWHERE: No such file or directory\n"},
      // A lone "-" is an operand like any other name, never standard input.
      {{"-"}, 64, nullptr, "mendrix: -: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Words(c.args));
    Scratch dir;
    Download d = LaySample(dir.path());
    auto before = ListFolder(dir.path());
    auto r = RunIn(dir.path(), kMendrix, "y\n", c.args);
    EXPECT_EQ(r.status, c.status);
    if (c.out_start)
      EXPECT_EQ(r.out.substr(0, std::string(c.out_start).size()), c.out_start) << r.out;
    else
      EXPECT_EQ(r.out, "");
    if (c.err_start)
      EXPECT_EQ(r.err.substr(0, std::string(c.err_start).size()), c.err_start) << r.err;
    else
      EXPECT_EQ(r.err, "");
    EXPECT_EQ(ListFolder(dir.path()), before);
  }
  // The whole of the two texts.
  Scratch dir;
  EXPECT_EQ(RunIn(dir.path(), kMendrix, "", {"-V"}).out, kVersionLine);
  auto help = RunIn(dir.path(), kMendrix, "", {"--help"});
  EXPECT_EQ(help.out, RunIn(dir.path(), kMendrix, "", {"-q"}).err.substr(std::string("mendrix: unknown option '-q'\n").size()));
  EXPECT_NE(help.out.find("\n  -n, --no, --keep "), std::string::npos) << help.out;
}

// -y and -n answer the prompt without reading anything: standard input may
// even be closed (on Windows: no handle at all).
TEST(Mendrix, AnswerOptionsWithStandardInputClosed) {
  const struct {
    std::vector<std::string> args;
    bool deletes;
  } cases[] = {
      {{"-y"}, true}, {{"--yes"}, true}, {{"--y"}, true},   {{"-n"}, false},
      {{"--no"}, false}, {{"--keep"}, false}, {{"-yn"}, false}, {{"-n", "-y"}, true},
      {{}, false},  // no option: the closed input is the end of input, a no
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Words(c.args));
    Scratch dir;
    Download d = LaySample(dir.path());
    fixture::RunOptions options;
    options.args = c.args;
    options.no_stdin = true;
    auto r = RunIn(dir.path(), kMendrix, "", options);
    EXPECT_EQ(r.status, 0);
    std::string expected = Success("DATA.ZIP", 3, c.deletes);
    if (!c.args.empty()) {
      const std::string prompt = "\nShould Mendrix delete the parts now? ";
      expected.erase(expected.find(prompt), prompt.size());
    }
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.data);
    EXPECT_EQ(ListFolder(dir.path()).size(), c.deletes ? 1u : 5u);
  }
}

// The operand: a folder to run in, or a control file to use (in its folder).
TEST(Mendrix, FolderOrControlFileOperand) {
  Scratch dir;
  std::filesystem::create_directories(dir / "sub" / "-y");
  Download a = Split("A.ZIP", "aaaa", {4});
  Download b = Split("B.ZIP", "bbbb", {4});
  Lay(dir / "sub", a, "A.CTL");
  Lay(dir / "sub", b, "B.CTL");
  Download c = Split("C.ZIP", "cccc", {4});
  Lay(dir / "sub" / "-y", c, "C.CTL");

  // A control file named: that one, no word about the others.
  auto r = RunIn(dir.path(), kMendrix, "y\n", {"sub/b.ctl"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Success("B.ZIP", 1, true));
  EXPECT_EQ(ListFolder(dir / "sub"), (std::vector<std::string>{"-y", "A.001", "A.CTL", "B.ZIP"}));

  // A folder named, after "--" so that it may look like an option.
  r = RunIn(dir.path(), kMendrix, "n\n", {"-n", "--", "sub/-y"});
  EXPECT_EQ(r.status, 0);
  std::string expected = Success("C.ZIP", 1, false);
  expected.erase(expected.find("\nShould"), std::string("\nShould Mendrix delete the parts now? ").size());
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(ReadFile(dir / "sub" / "-y" / "C.ZIP"), "cccc");

  // A folder with one control file left.
  r = RunIn(dir.path(), kMendrix, "y\n", {(dir / "sub").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Success("A.ZIP", 1, true));
  EXPECT_EQ(ListFolder(dir / "sub"), (std::vector<std::string>{"-y", "A.ZIP", "B.ZIP"}));
}

#ifdef _WIN32
// On Windows a control file is named with either separator, and by a path
// from a drive's root: the run goes to its folder all the same.
TEST(Mendrix, ControlFileNamedTheWindowsWay) {
  for (bool absolute : {false, true}) {
    SCOPED_TRACE(absolute ? "from the drive's root" : "relative, with backslashes");
    Scratch dir;
    std::filesystem::create_directories(dir / "sub");
    Lay(dir / "sub", Split("A.ZIP", "aaaa", {4}), "A.CTL");
    Lay(dir / "sub", Split("B.ZIP", "bbbb", {4}), "B.CTL");
    std::string operand = absolute ? (dir / "sub" / "b.ctl").string() : "sub\\b.ctl";
    auto r = RunIn(dir.path(), kMendrix, "y\n", {operand});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Success("B.ZIP", 1, true));
    EXPECT_EQ(ListFolder(dir / "sub"), (std::vector<std::string>{"A.001", "A.CTL", "B.ZIP"}));
    EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"sub"});
  }
}

// A control file or a folder named as a Windows caller's shell hands it
// over: relative to the current folder of a drive other than the one the
// run starts on ("C:B.CTL", "C:"), which that shell keeps for each drive; the
// run goes to that folder and leaves nothing where it started.
TEST(Mendrix, DriveRelativeOperandFromAnotherDrive) {
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "the drive alone" : "a control file on the drive");
    Scratch dir;
    wintest::ScratchElsewhere start(dir.path().string());
    if (start.path().empty()) GTEST_SKIP() << "needs a second drive with a folder tmp (wine's Z:)";
    std::filesystem::create_directories(dir / "sub");
    Lay(dir / "sub", Split("B.ZIP", "bbbb", {4}), "B.CTL");
    const std::string drive = dir.path().string().substr(0, 2);
    wintest::DriveFolder current(drive, (dir / "sub").string());
    auto r = RunIn(start.path(), kMendrix, "n\n", {folder ? drive : drive + "b.ctl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Success("B.ZIP", 1, false));
    EXPECT_EQ(ReadFile(dir / "sub" / "B.ZIP"), "bbbb");
    EXPECT_EQ(ListFolder(start.path()), std::vector<std::string>{});
  }
}

// A quoted folder that ends in '\' ("...\My Downloads\"") reaches the program
// with a '"' at the end in place of the '\' (cmd, PowerShell 5.1): read as
// the folder, nothing made beside it.
TEST(Mendrix, FolderWithAStrayQuote) {
  for (bool absolute : {false, true}) {
    SCOPED_TRACE(absolute ? "from the drive's root" : "relative");
    Scratch dir;
    std::filesystem::create_directories(dir / "My Downloads");
    Lay(dir / "My Downloads", Split("B.ZIP", "bbbb", {4}), "B.CTL");
    std::string operand = (absolute ? (dir / "My Downloads").string() : "My Downloads") + "\"";
    auto r = RunIn(dir.path(), kMendrix, "n\n", {"-n", operand});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "My Downloads" / "B.ZIP"), "bbbb");
    EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"My Downloads"});
  }
}
#endif

// A FIFO named is neither.
TEST(Mendrix, FifoOperand) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFO to stand at a name in a folder";
#else
  Scratch dir;
  ASSERT_EQ(mkfifo((dir / "P.CTL").c_str(), 0600), 0);
  auto r = RunIn(dir.path(), kMendrix, "y\n", {"P.CTL"});
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.err, "mendrix: P.CTL is a FIFO, neither a folder nor a control file\n");
  EXPECT_EQ(r.out, "");
#endif
}

// Every other part to fetch again is listed after the report of the first.
TEST(Mendrix, ListsEveryBadPart) {
  Scratch dir;
  Download d = Split("DATA.ZIP", fixture::Pattern(140000, 5), {20000, 20000, 20000, 20000, 20000, 20000, 20000});
  Lay(dir.path(), d, "DATA.CTL");
  auto flip = [&](int k) {
    std::string bad = d.parts[static_cast<std::size_t>(k - 1)];
    bad[777] ^= 0x40;
    WriteFile(dir / ("DATA.00" + std::to_string(k)), bad);
  };
  flip(2);                                              // the first bad part: the usual report
  std::filesystem::remove(dir / "DATA.003");            // missing
  WriteFile(dir / "DATA.004", d.parts[3] + "extra");    // wrong size
  flip(6);                                              // 5 is good, 6 fails its check
  std::filesystem::remove(dir / "DATA.007");
  std::filesystem::create_directory(dir / "DATA.007");  // not a file at all
  auto r = RunIn(dir.path(), kMendrix, "y\n");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.out, kBanner + Building("DATA.ZIP", 7) + Loaded(1) +
                       "Loading part 2...\n\nPart 2 failed CRC check!\n"
                       "\nPlease redownload part:\n"
                       "   part: 2\n"
                       " offset: 20000\n"
                       " length: 20000\n"
                       "\nOther parts to fetch again:\n"
                       "   part 3 (DATA.003): missing\n"
                       "   part 4 (DATA.004): improper size, 20005 bytes instead of 20000\n"
                       "   part 6 (DATA.006): failed CRC check\n"
                       "   part 7 (DATA.007): not a usable part (a folder)\n");
  EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.parts[0]);  // nothing of the bad part or after it
}

// A part that is there but cannot be read is not called missing: one its
// reader may not open (root reads anything, so as root that run is made as
// the user nobody), and a symbolic link that leads round to itself.
TEST(Mendrix, UnreadablePart) {
#ifdef _WIN32
  GTEST_SKIP() << "a file that its owner cannot read needs POSIX permissions, and a link loop POSIX links";
#else
  const struct {
    const char* what;
    bool unprivileged;
    const char* reason;
  } cases[] = {
      {"no permission to read", true, "Permission denied"},
      {"a symbolic link loop", false, "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    Download d = LaySample(dir.path());
    if (c.unprivileged) {
      std::filesystem::permissions(dir / "DATA.002", std::filesystem::perms::none);
    } else {
      std::filesystem::remove(dir / "DATA.002");
      std::filesystem::create_symlink("DATA.002", dir / "DATA.002");
    }
    std::filesystem::remove(dir / "DATA.003");
    fixture::RunOptions options;
    if (c.unprivileged) {
      fixture::GiveToNobody(dir.path());
      options.unprivileged = true;
    }
    auto r = RunIn(dir.path(), kMendrix, "y\n", options);
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.out, kBanner + Building("DATA.ZIP", 3) + Loaded(1) + "Loading part 2...\n\nPart 2 (DATA.002) could not be read: " +
                         c.reason + "\n\nOther parts to fetch again:\n   part 3 (DATA.003): missing\n");
    EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.parts[0]);
    EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"DATA.001", "DATA.002", "DATA.CTL", "DATA.ZIP"}));
  }
#endif
}

// After a yes, what cannot be deleted is named with the reason; the line
// that says the rest may go is not printed, and the status says so.  The
// parts belong to root in a shared folder with the sticky bit (as /tmp):
// the run, as the user nobody, may make its target there but delete no
// file of root's.
TEST(Mendrix, UndeletablePartsAreNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "a sticky folder that stops deletion needs POSIX permissions (and a run as another user)";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  Scratch dir;
  Download d = LaySample(dir.path());
  WriteFile(dir / "DATA.ZIP", "an older download, the user's own");
  ASSERT_EQ(lchown((dir / "DATA.ZIP").c_str(), kNobody, kNobody), 0);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  fixture::RunOptions options;
  options.unprivileged = true;
  auto r = RunIn(dir.path(), kMendrix, "y\n", options);
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.out, kBanner + Building("DATA.ZIP", 3) + Loaded(3) + "\nDATA.ZIP built successfully!\n" +
                       "\nShould Mendrix delete the parts now? "
                       "\nCould not delete DATA.CTL: Operation not permitted"
                       "\nCould not delete DATA.001: Operation not permitted"
                       "\nCould not delete DATA.002: Operation not permitted"
                       "\nCould not delete DATA.003: Operation not permitted"
                       "\nExiting Mendrix\n");
  EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.data);
  EXPECT_EQ(ListFolder(dir.path()).size(), 5u);
#endif
}

// A link or another name of an input at the target's name: refused before
// anything is written, and whatever it leads to is left alone.
TEST(Mendrix, TargetThatIsALinkOrAnInput) {
  const struct {
    const char* what;
    const char* target;  // the name made at the target's place
    const char* to;      // what it is made a link to
    bool symbolic;
    const char* message;
  } cases[] = {
#ifndef _WIN32  // the C++ library makes no symbolic link on Windows
      {"a symbolic link out of the folder", "DATA.ZIP", "../VICTIM", true,
       "DATA.ZIP is a symbolic link; Mendrix does not write through it.\n"},
      {"a symbolic link to nothing", "DATA.ZIP", "../NEW", true,
       "DATA.ZIP is a symbolic link; Mendrix does not write through it.\n"},
#endif
      {"a hard link to a part", "DATA.ZIP", "DATA.002", false, "DATA.ZIP is the same file as part 2 (DATA.002).\n"},
      {"a hard link in another case to a part", "data.zip", "DATA.003", false,
       "DATA.ZIP is the same file as part 3 (DATA.003).\n"},
      {"a hard link to the control file", "Data.Zip", "DATA.CTL", false,
       "DATA.ZIP is the same file as the control file DATA.CTL.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch top;
    auto dir = top / "dl";
    std::filesystem::create_directory(dir);
    WriteFile(top / "VICTIM", "precious");
    Download d = Sample();
    Lay(dir, d, "DATA.CTL");
    if (c.symbolic)
      std::filesystem::create_symlink(c.to, dir / c.target);
    else
      std::filesystem::create_hard_link(dir / c.to, dir / c.target);
    auto r = RunIn(dir, kMendrix, "y\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, kBanner + c.message + "Nothing was changed.\n");
    EXPECT_EQ(ReadFile(top / "VICTIM"), "precious");
    EXPECT_FALSE(std::filesystem::exists(top / "NEW"));
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(ReadFile(dir / ("DATA.00" + std::to_string(k))), d.parts[static_cast<std::size_t>(k - 1)]);
    EXPECT_EQ(ReadFile(dir / "DATA.CTL"), d.control);
  }
}

// Only ordinary files are parts; the others are named, never opened in a
// way that waits (a FIFO would hold the run for ever).
TEST(Mendrix, PartsThatAreNotFiles) {
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
#ifndef _WIN32  // Windows has no FIFO, device or socket to stand at a name in a folder
      {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"a socket",
       [](const std::filesystem::path& p) {
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         ASSERT_LT(p.string().size(), sizeof addr.sun_path);
         std::strcpy(addr.sun_path, p.c_str());
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
         close(fd);
       }},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    Download d = LaySample(dir.path());
    std::filesystem::remove(dir / "DATA.002");
    c.make(dir / "DATA.002");
    auto r = RunIn(dir.path(), kMendrix, "y\n");
    EXPECT_EQ(r.status, 6);  // -2 would mean it hung and was killed
    EXPECT_EQ(r.out, kBanner + Building("DATA.ZIP", 3) + Loaded(1) + "Loading part 2...\n\nPart 2 (DATA.002) is not a usable part: it is " +
                         c.what + ", not an ordinary file.\n");
    EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.parts[0]);
  }
}

// Names from the folder listing or the control file never reach the
// terminal as control sequences.
TEST(Mendrix, NamesArePrintedHarmless) {
  EXPECT_EQ(combine::Printable("caf\xc3\xa9 \xc2\x9b" "2J \xff."), "caf\xc3\xa9 ??2J ?.");  // each byte of a C1 control
#ifdef _WIN32
  GTEST_SKIP() << "Windows file names cannot hold control characters";
#else
  Scratch dir;
  Download d = Split("A.ZIP", "aaaa", {4});
  const std::string osc = "\x1b]52;c;QQ==\x07";  // a clipboard write
  WriteFile(dir / (osc + ".CTL"), "X.ZIP\r\n");   // taken first ("\x1b" < "A"), and broken
  Lay(dir.path(), d, "A.CTL");
  auto r = RunIn(dir.path(), kMendrix, "y\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, kBanner + "Using ?]52;c;QQ==?.CTL (2 control files here)\n"
                             "The control file ?]52;c;QQ==?.CTL is not usable, line 2: missing; the file ends too soon.\n"
                             "Nothing was changed.\n");
#endif
}

// Lines reach a pipe as they are completed, while the run goes on, and a
// stop signal during the copy cuts the target back to the parts that passed.
TEST(Mendrix, LinesAsTheyComeAndStopSignals) {
#ifdef _WIN32
  // Windows: a Ctrl+Break, sent in a console that the test and the program
  // share (its process group its own, so the test is not stopped too).
  struct Console {
    bool made = AllocConsole() != 0;
    ~Console() {
      if (made) FreeConsole();
    }
  } console;
  const std::vector<int> stops = {SIGBREAK};
#else
  const std::vector<int> stops = {SIGINT, SIGTERM, SIGHUP};
#endif
  for (int sig : stops) {
    SCOPED_TRACE(sig);
    Scratch dir;
    // A big middle part (sparse zeros, whose check value is 0) keeps the
    // copy going long after the first line is out.
    const std::int64_t big = std::int64_t{512} << 20;
    std::string first = fixture::Pattern(100000, 6), last = fixture::Pattern(100000, 7);
    auto crc = [](const std::string& s) {
      return std::to_string(combine::FastCRC(reinterpret_cast<const unsigned char*>(s.data()), s.size(), 0));
    };
    WriteFile(dir / "BIG.CTL", "BIG.BIN\r\n3\r\n0\r\n100000\r\n" + crc(first) + "\r\n100000\r\n" +
                                   std::to_string(big) + "\r\n0\r\n" + std::to_string(100000 + big) +
                                   "\r\n100000\r\n" + crc(last) + "\r\n");
    WriteFile(dir / "BIG.001", first);
    WriteFile(dir / "BIG.002", "");
    std::filesystem::resize_file(dir / "BIG.002", static_cast<std::uintmax_t>(big));
    WriteFile(dir / "BIG.003", last);

    fixture::Child child(dir.path(), kMendrix);
    ASSERT_TRUE(child.ReadUntil("Loading part 1... done.\n")) << child.out();
    EXPECT_LT(std::filesystem::file_size(dir / "BIG.BIN"), static_cast<std::uintmax_t>(big));
    ASSERT_TRUE(child.ReadUntil("Loading part 2...")) << child.out();
#ifdef _WIN32
    if (!child.Break())
      GTEST_SKIP() << "lines came as they were completed, but no Ctrl+Break could be sent: there is no console "
                      "to send it in here (GenerateConsoleCtrlEvent failed, error "
                   << GetLastError() << ")";
#else
    child.Signal(sig);
#endif
    EXPECT_EQ(child.Wait(), 128 + sig);
    EXPECT_EQ(child.out(), kBanner + Building("BIG.BIN", 3) + Loaded(1) +
                               "Loading part 2...\n\nInterrupted: BIG.BIN cut back to the parts that passed (1 of 3); "
                               "no part was deleted.\n");
    EXPECT_EQ(ReadFile(dir / "BIG.BIN"), first);
    EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"BIG.001", "BIG.002", "BIG.003", "BIG.BIN", "BIG.CTL"}));
  }
}

// On a terminal a long part shows its percentage in place, wiped before
// " done."; with the progress taken out, the transcript is the usual one.
TEST(Mendrix, ProgressOnATerminalOnly) {
#ifdef _WIN32
  GTEST_SKIP() << "the run on a terminal needs a POSIX pseudo-terminal";
#else
  Scratch dir;
  const std::int64_t big = std::int64_t{64} << 20;  // zeros: check value 0
  WriteFile(dir / "BIG.CTL", "BIG.BIN\r\n1\r\n0\r\n" + std::to_string(big) + "\r\n0\r\n");
  WriteFile(dir / "BIG.001", "");
  std::filesystem::resize_file(dir / "BIG.001", static_cast<std::uintmax_t>(big));
  fixture::RunOptions options;
  options.args = {"-n"};
  options.terminal = fixture::RunOptions::kOutputTerminal;
  auto r = RunIn(dir.path(), kMendrix, "", options);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("100%\b\b\b\b    \b\b\b\b done.\n"), std::string::npos) << r.out;
  std::string plain = std::regex_replace(r.out, std::regex("([ 0-9]{3}%|    )\b\b\b\b"), "");
  std::string expected = Success("BIG.BIN", 1, false);
  expected.erase(expected.find("\nShould"), std::string("\nShould Mendrix delete the parts now? ").size());
  EXPECT_EQ(plain, expected);
#endif
}

// Output to a file or a pipe while the answer comes from a terminal: the
// question is shown on standard error too.  Not when both are redirected.
TEST(Mendrix, QuestionOnStandardErrorWhenOnlyInputIsATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "the run on a terminal needs a POSIX pseudo-terminal";
#else
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "input from a terminal" : "input from a pipe");
    Scratch dir;
    Download d = LaySample(dir.path());
    fixture::RunOptions options;
    if (terminal) options.terminal = fixture::RunOptions::kInputTerminal;
    auto r = RunIn(dir.path(), kMendrix, "n\n", options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Success("DATA.ZIP", 3, false));
    EXPECT_EQ(r.err, terminal ? "Should Mendrix delete the parts now? " : "");
  }
#endif
}

// The question reaches a pipe before the answer is waited for.
TEST(Mendrix, QuestionArrivesBeforeTheAnswerIsRead) {
  Scratch dir;
  Download d = LaySample(dir.path());
  fixture::Child child(dir.path(), kMendrix);
  ASSERT_TRUE(child.ReadUntil("\nShould Mendrix delete the parts now? ")) << child.out();
  child.Input("y\n");
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.out(), Success("DATA.ZIP", 3, true));
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"DATA.ZIP"});
}

// Every file of a folder with its bytes.
[[maybe_unused]] std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& name : ListFolder(dir)) files[name] = ReadFile(dir / name);
  return files;
}

const std::string kQuestion = "\nShould Mendrix delete the parts now? ";

// Two runs on one download: while the first waits at its question with the
// whole target built, a second run on the same control file says that
// another run is working on it and changes nothing, whether either may
// write the control file or only read it (a run as the user nobody, the
// file nobody's and read-only); the first then goes on as if alone.
TEST(Mendrix, OneRunAtATimePerControlFile) {
  const struct {
    const char* what;
    bool first_read_only, second_read_only;
  } cases[] = {
      {"both may write the control file", false, false},
#ifndef _WIN32
      {"the second may only read it", false, true},
      {"both may only read it", true, true},
      {"the first may only read it", true, false},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> as_nobody;
#ifndef _WIN32
    if (c.first_read_only || c.second_read_only) {
      if (geteuid() != 0) GTEST_SKIP() << "needs root to run mendrix as another user";
      if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is not installed";
      as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups", kMendrix};
    }
#endif
    Scratch dir;
    Download d = LaySample(dir.path());
    if (!as_nobody.empty()) {
      fixture::GiveToNobody(dir.path());
      std::filesystem::permissions(dir / "DATA.CTL", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
    }
    fixture::Child first(dir.path(), c.first_read_only ? "/usr/bin/setpriv" : kMendrix,
                         c.first_read_only ? as_nobody : std::vector<std::string>{});
    ASSERT_TRUE(first.ReadUntil(kQuestion)) << first.out();
    // The files' bytes, the control file's only by its length: on Windows
    // the running run's hold lets nobody else read it.
    auto look = [&] {
      std::map<std::string, std::string> files;
      for (const auto& name : ListFolder(dir.path()))
        files[name] = name == "DATA.CTL" ? std::to_string(std::filesystem::file_size(dir / name)) : ReadFile(dir / name);
      return files;
    };
    auto before = look();
    EXPECT_EQ(before.size(), 5u);
    fixture::RunOptions second;
    second.args = {"-y"};
    second.unprivileged = c.second_read_only;
    auto r = RunIn(dir.path(), kMendrix, "", second);
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.out, kBanner + "Another run of Mendrix is working on DATA.CTL.\nNothing was changed.\n");
    EXPECT_EQ(look(), before);
    first.Input("y\n");
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(first.out(), Success("DATA.ZIP", 3, true));
    EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"DATA.ZIP"});
    EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.data);
  }
}

// The target changed by another program while the run waits at its
// question: after a yes nothing is deleted, and the run says why.
TEST(Mendrix, NothingDeletedWhenTheTargetIsNotTheOneBuilt) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> change;
    const char* why;
  } cases[] = {
      {"replaced by another file",
       [](const fs::path& t) {
         WriteFile(t.parent_path() / "OTHER", ReadFile(t));
         std::filesystem::rename(t.parent_path() / "OTHER", t);
       },
       "DATA.ZIP is no longer the file this run built: another program replaced it"},
      {"removed", [](const fs::path& t) { std::filesystem::remove(t); },
       "DATA.ZIP is no longer there: another program removed or renamed it"},
      {"cut short", [](const fs::path& t) { std::filesystem::resize_file(t, 1000); },
       "DATA.ZIP was changed by another program: it holds 1000 bytes, not the 50000 that were built"},
      {"made longer", [](const fs::path& t) { std::filesystem::resize_file(t, 50001); },
       "DATA.ZIP was changed by another program: it holds 50001 bytes, not the 50000 that were built"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    Download d = LaySample(dir.path());
    fixture::Child run(dir.path(), kMendrix);
    ASSERT_TRUE(run.ReadUntil(kQuestion)) << run.out();
    c.change(dir / "DATA.ZIP");
    run.Input("y\n");
    EXPECT_EQ(run.Wait(), 6);
    std::string built = Success("DATA.ZIP", 3, false);
    EXPECT_EQ(run.out(), built.substr(0, built.find(kQuestion) + kQuestion.size()) + "\n" + c.why +
                             ".\nNothing was deleted.\n");
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(ReadFile(dir / ("DATA.00" + std::to_string(k))), d.parts[static_cast<std::size_t>(k - 1)]);
    EXPECT_EQ(ReadFile(dir / "DATA.CTL"), d.control);
  }
}

// A report that cannot be written (standard output a full device): status
// 6 keeps its promise that nothing was deleted, with -y, with a yes typed
// at the question, and with -n.
TEST(Mendrix, NothingDeletedWhenTheReportCannotBeWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "a device that is always full is Linux's /dev/full";
#else
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const struct {
    std::vector<std::string> args;
    const char* input;
    bool asks;  // the answer is yes: the run stops just before the deletion, and says so on standard error
  } cases[] = {
      {{"-y"}, "", true},
      {{}, "y\n", true},
      {{"-n"}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Words(c.args) + c.input);
    Scratch dir;
    Download d = LaySample(dir.path());
    fixture::RunOptions options;
    options.args = c.args;
    options.stdout_file = "/dev/full";
    auto before = Snapshot(dir.path());
    auto r = RunIn(dir.path(), kMendrix, c.input, options);
    EXPECT_EQ(r.status, 6);
    if (c.asks) {
      EXPECT_EQ(r.err, "mendrix: the report could not be written to standard output; nothing was deleted\n");
    }
    auto after = Snapshot(dir.path());
    EXPECT_EQ(after["DATA.ZIP"], d.data);
    after.erase("DATA.ZIP");
    EXPECT_EQ(after, before);
  }
#endif
}

// The order of the changes on the disk after a yes: the target created,
// the parts copied into it, the target and then its folder flushed, and
// only then the control file and the parts deleted.
TEST(Mendrix, TargetFlushedBeforeThePartsAreDeleted) {
#ifdef _WIN32
  GTEST_SKIP() << "the hooked run's environment is set through the POSIX fixture";
#else
  Scratch dir;
  Download d = LaySample(dir.path());
  Scratch logs;
  fixture::RunOptions options;
  options.args = {"-y"};
  options.env = {"MENDRIX_CHANGES=" + (logs / "changes").string()};
  auto r = RunIn(dir.path(), kMendrixHooked, "", options);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"DATA.ZIP"});
  // The bytes go in by kernel copies or by writes, as the file system
  // allows; those lines are counted, the others kept in order.
  std::vector<std::string> changes;
  int copies = 0;
  std::istringstream lines(ReadFile(logs / "changes"));
  for (std::string line; std::getline(lines, line);) {
    if (line == "Copy" || line == "Write")
      ++copies;
    else
      changes.push_back(line);
  }
  EXPECT_GE(copies, 3);
  EXPECT_EQ(changes, (std::vector<std::string>{"Create", "Sync", "Sync", "Delete", "Delete", "Delete", "Delete"}));
#endif
}

// Another program cuts the target short in the middle of a part (the hook
// cuts it to 1000 bytes just after the first chunk of part 3 is copied):
// the run says so, status 6, and the target keeps its 1000 bytes, never
// lengthened back to look like parts 1 and 2.
TEST(Mendrix, TargetCutShortDuringTheCopyIsLeftAsItIs) {
#ifdef _WIN32
  GTEST_SKIP() << "the hooked run's environment is set through the POSIX fixture";
#else
  Scratch dir;
  // Two chunks a part: the fifth chunk taken is part 3's first.
  const std::size_t part = combine::PartAppender::kChunk + 1000;
  Download d = Split("DATA.ZIP", fixture::Pattern(3 * part, 11), {part, part, part});
  Lay(dir.path(), d, "DATA.CTL");
  fixture::RunOptions options;
  options.args = {"-y"};
  options.env = {"MENDRIX_CUT=5:1000:DATA.ZIP"};
  auto r = RunIn(dir.path(), kMendrixHooked, "", options);
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.out, kBanner + Building("DATA.ZIP", 3) + Loaded(2) +
                       "Loading part 3...\n\nDATA.ZIP was cut short by another program while part 3 went in.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.data.substr(0, 1000));
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(ReadFile(dir / ("DATA.00" + std::to_string(k))), d.parts[static_cast<std::size_t>(k - 1)]);
  EXPECT_EQ(ReadFile(dir / "DATA.CTL"), d.control);
#endif
}

// A hang-up ignored when the run starts (nohup) stays ignored: sent during
// the copy, it changes nothing, and the run ends as usual.
TEST(Mendrix, HangUpIgnoredAtStartStaysIgnored) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no hang-up signal to ignore";
#else
  Scratch dir;
  const std::int64_t big = std::int64_t{64} << 20;  // zeros: check value 0
  std::string first = fixture::Pattern(1000, 12);
  WriteFile(dir / "BIG.CTL", "BIG.BIN\r\n2\r\n0\r\n1000\r\n" +
                                 std::to_string(combine::FastCRC(reinterpret_cast<const unsigned char*>(first.data()),
                                                                 first.size(), 0)) +
                                 "\r\n1000\r\n" + std::to_string(big) + "\r\n0\r\n");
  WriteFile(dir / "BIG.001", first);
  WriteFile(dir / "BIG.002", "");
  std::filesystem::resize_file(dir / "BIG.002", static_cast<std::uintmax_t>(big));
  fixture::Child child(dir.path(), kMendrix, {}, {SIGHUP});
  ASSERT_TRUE(child.ReadUntil("Loading part 2...")) << child.out();
  child.Signal(SIGHUP);
  // Alive at its question whatever the signal did: an ignored one did nothing.
  ASSERT_TRUE(child.ReadUntil(kQuestion) || child.out().find("Interrupted") != std::string::npos) << child.out();
  child.Input("n\n");
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.out(), Success("BIG.BIN", 2, false));
  EXPECT_EQ(std::filesystem::file_size(dir / "BIG.BIN"), static_cast<std::uintmax_t>(1000 + big));
#endif
}

}  // namespace
