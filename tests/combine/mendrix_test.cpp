// Runs of the built mendrix in scratch folders.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdlib>

#include "fixture.h"
#include "platform/version.h"

namespace {

using fixture::Download;
using fixture::Lay;
using fixture::ListFolder;
using fixture::ReadFile;
using fixture::RunIn;
using fixture::Scratch;
using fixture::Split;
using fixture::WriteFile;

const std::string kMendrix = MENDRIX_PATH;
const std::string kBanner = "\nMendrix\n\n";

std::string Building(const std::string& name, int parts) {
  return "Building " + name + " (" + std::to_string(parts) + " parts):\n";
}

std::string Loaded(int parts) {
  std::string s;
  for (int n = 1; n <= parts; ++n) s += "Loading part " + std::to_string(n) + "... done.\n";
  return s;
}

const std::string kYesEnd = "\nYou can also safely delete MENDRIX.EXE now.\nExiting Mendrix\n";
const std::string kNoEnd = "\nYou can safely delete the parts, control file, and MENDRIX.EXE now.\nExiting Mendrix\n";

std::string Success(const std::string& name, int parts, bool yes) {
  return kBanner + Building(name, parts) + Loaded(parts) + "\n" + name + " built successfully!\n" +
         "\nShould Mendrix delete the parts now? " + (yes ? kYesEnd : kNoEnd);
}

Download Sample() { return Split("DATA.ZIP", fixture::Pattern(50000, 1), {20000, 20000, 10000}); }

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
    Download d = Sample();
    Lay(dir.path(), d, "DATA.CTL");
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
    Download d = Sample();
    Lay(dir.path(), d, "DATA.CTL");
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
  Download d = Sample();
  Lay(dir.path(), d, "DATA.CTL");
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
  Download d = Sample();
  Lay(dir.path(), d, "DATA.CTL");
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
  EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.parts[0] + bad);  // the failing part's bytes are in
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

TEST(Mendrix, OverwritesAnExistingTarget) {
  Scratch dir;
  Download d = Sample();
  Lay(dir.path(), d, "DATA.CTL");
  WriteFile(dir / "DATA.ZIP", fixture::Pattern(90000, 9));
  auto r = RunIn(dir.path(), kMendrix, "n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(dir / "DATA.ZIP"), d.data);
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
}

// Free space is compared with what the parts add up to before the target is
// created, counting what an existing target of that name gives back: on a
// tiny tmpfs, where the test may mount one.
TEST(Mendrix, TooLittleSpaceIsRefusedBeforeAnythingIsCreated) {
  const struct {
    const char* what;
    std::vector<std::size_t> sizes;
    std::size_t old_target;  // bytes of an existing DATA.ZIP, 0 for none
    bool refused;
  } cases[] = {
      // 64 pages: the parts take 40, 24 are left for 160000 bytes.
      {"too little", {80000, 80000}, 0, true},
      // The parts take 26 pages and the old target 25; 13 are free, but
      // replacing the old target gives its 25 back.
      {"room once the old target goes", {50000, 50000}, 100000, false},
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
    auto before = ListFolder(disk);
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(disk.c_str(), &vfs), 0);
    auto free = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
    auto r = RunIn(disk, kMendrix, "y\n");
    if (!c.refused) {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(ReadFile(disk / "DATA.ZIP"), d.data);
      continue;
    }
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.out, kBanner + "Not enough space for DATA.ZIP: 160000 bytes are needed, " + std::to_string(free) +
                         " are free.\nNothing was changed.\n");
    EXPECT_EQ(ListFolder(disk), before);
  }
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
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Scratch dir;
    Download d = Sample();
    Lay(dir.path(), d, "DATA.CTL");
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
// even be closed.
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
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Scratch dir;
    Download d = Sample();
    Lay(dir.path(), d, "DATA.CTL");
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

  // A FIFO named is neither.
  ASSERT_EQ(mkfifo((dir / "P.CTL").c_str(), 0600), 0);
  r = RunIn(dir.path(), kMendrix, "y\n", {"P.CTL"});
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.err, "mendrix: P.CTL is a FIFO, neither a folder nor a control file\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
