// Runs of the built mendrix in scratch folders.
#include <gtest/gtest.h>
#ifdef __linux__
#include <sys/mount.h>
#endif

#include <cstdlib>

#include "fixture.h"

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

TEST(Mendrix, TakesTheFirstControlFileInNameOrder) {
  Scratch dir;
  Download a = Split("A.ZIP", "aaaa", {4});
  Download b = Split("B.ZIP", "bbbb", {4});
  Lay(dir.path(), b, "B.CTL");
  Lay(dir.path(), a, "A.CTL");
  auto r = RunIn(dir.path(), kMendrix, "y\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Success("A.ZIP", 1, true));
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

// A disk that fills while the target is written: a tiny tmpfs, where the
// test may mount one.
TEST(Mendrix, FullDiskKeepsThePartsAndFails) {
#ifndef __linux__
  GTEST_SKIP() << "Linux only: a test makes a small file system of its own only with a tmpfs mount";
#else
  Scratch dir;
  auto disk = dir / "disk";
  std::filesystem::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights)";
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk.string()};
  Download d = Split("DATA.ZIP", fixture::Pattern(160000, 3), {80000, 80000});
  Lay(disk, d, "DATA.CTL");
  auto r = RunIn(disk, kMendrix, "y\n");
  EXPECT_EQ(r.status, 6);
  EXPECT_NE(r.out.find("Could not write part "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" to DATA.ZIP: No space left on device\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("built successfully"), std::string::npos);
  EXPECT_EQ(r.out.find("Should Mendrix"), std::string::npos);
  EXPECT_EQ(ReadFile(disk / "DATA.001"), d.parts[0]);
  EXPECT_EQ(ReadFile(disk / "DATA.002"), d.parts[1]);
  EXPECT_TRUE(std::filesystem::exists(disk / "DATA.CTL"));
#endif
}

}  // namespace
