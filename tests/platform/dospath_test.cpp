#include "platform/dospath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

// A scratch folder for one test, removed with everything in it.
class ScratchTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "dospathXXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
  }
  void TearDown() override { fs::remove_all(root_); }
  void Touch(const std::string& rel) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << "x";
  }
  std::string Root() const { return root_.string(); }
  fs::path root_;
};

TEST(ParseDriveMap, ReadsEntries) {
  struct Case {
    const char* text;
    char drive;
    const char* folder;  // "" when unmapped
  };
  const Case cases[] = {
      {"C=/srv/bbs/c;D=/mnt/cd", 'C', "/srv/bbs/c"},
      {"C=/srv/bbs/c;D=/mnt/cd", 'D', "/mnt/cd"},
      {"c=/srv/c/", 'C', "/srv/c"},       // lower-case letter, trailing '/' dropped
      {"E=/", 'E', "/"},                  // the root stays the root
      {"C=/one;C=/two", 'C', "/two"},     // a later entry wins
      {";;C=/a;", 'C', "/a"},             // empty entries are passed over
      {"C:/a;CD=/b;1=/c;D=", 'C', ""},    // malformed entries map nothing
      {"C:/a;CD=/b;1=/c;D=", 'D', ""},
      {"", 'C', ""},
  };
  for (const auto& c : cases) {
    auto map = plat::ParseDriveMap(c.text);
    EXPECT_EQ(map.root[static_cast<std::size_t>(c.drive - 'A')], c.folder) << c.text << " drive " << c.drive;
    EXPECT_EQ(map.Mapped(c.drive), *c.folder != '\0') << c.text;
  }
}

TEST(BoardPath, MapsHostPathsIntoTheLongestMappedFolder) {
  auto map = plat::ParseDriveMap("C=/srv/bbs/c;D=/srv/bbs/c/doors;E=/mnt");
  struct Case {
    const char* host;
    const char* board;
  };
  const Case cases[] = {
      {"/srv/bbs/c/PCB/CMD.LST", "C:\\PCB\\CMD.LST"},
      {"/srv/bbs/c/doors/TAVRIN/vanstow", "D:\\TAVRIN\\VANSTOW"},  // longest match, in capitals
      {"/srv/bbs/c/doorsx/A", "C:\\DOORSX\\A"},                    // a name that only starts alike
      {"/srv/bbs/c", "C:"},
      {"/srv/bbs/c/", "C:"},
      {"/srv/bbs/c/PCB/", "C:\\PCB"},
      {"/srv/bbs/cc/A", "/srv/bbs/cc/A"},  // not inside any mapped folder
      {"/home/sysop/tavrin", "/home/sysop/tavrin"},
      {"/mnt/x", "E:\\X"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::BoardPath(map, c.host), c.board) << c.host;
  EXPECT_EQ(plat::BoardPath(plat::ParseDriveMap("C=/"), "/srv/x"), "C:\\SRV\\X");
  EXPECT_EQ(plat::BoardPath(plat::DriveMap{}, "/srv/x"), "/srv/x");
}

TEST(BoardPath, SeparatorAndDrive) {
  EXPECT_EQ(plat::BoardSeparator("C:\\DOORS"), '\\');
  EXPECT_EQ(plat::BoardSeparator("c:"), '\\');
  EXPECT_EQ(plat::BoardSeparator("/srv/doors"), '/');
  EXPECT_EQ(plat::BoardSeparator(""), '/');
  EXPECT_EQ(plat::DriveOf("d:\\x"), 'D');
  EXPECT_EQ(plat::DriveOf("1:\\x"), 0);
  EXPECT_EQ(plat::DriveOf("C"), 0);
}

TEST_F(ScratchTree, HostPathResolvesEachComponentRegardlessOfCase) {
  Touch("c/Pcb/Cmd.Lst");
  Touch("c/PCB2/exact");
  Touch("c/pcb2/other");
  auto map = plat::ParseDriveMap("C=" + Root() + "/c");
  struct Case {
    const char* dos;
    std::string host;
  };
  const Case cases[] = {
      {"C:\\PCB\\CMD.LST", Root() + "/c/Pcb/Cmd.Lst"},
      {"c:/pcb/cmd.lst", Root() + "/c/Pcb/Cmd.Lst"},
      {"C:PCB\\\\CMD.LST", Root() + "/c/Pcb/Cmd.Lst"},  // drive-relative, doubled separator
      {"C:\\PCB2\\exact", Root() + "/c/PCB2/exact"},    // an exact match is taken first
      {"C:\\Pcb2\\EXACT", Root() + "/c/PCB2/exact"},  // of two folders, the first in byte order
      {"C:\\pcb2\\OTHER", Root() + "/c/pcb2/other"},
      {"C:\\PCB\\NEW.BAK", Root() + "/c/Pcb/NEW.BAK"},  // a new name stays as written
      {"C:\\NONE\\Pcb", Root() + "/c/NONE/Pcb"},
      {"C:\\", Root() + "/c"},
      {"D:\\PCB\\CMD.LST", "D:\\PCB\\CMD.LST"},  // unmapped drive: a host path as it stands
      {"/etc/x", "/etc/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::HostPath(map, c.dos), c.host) << c.dos;
  EXPECT_EQ(plat::HostPath(plat::DriveMap{}, "C:\\PCB\\CMD.LST"), "C:\\PCB\\CMD.LST");
}

TEST_F(ScratchTree, DriveScanWalksMappedDrivesFromC) {
  Touch("a/PCB/PCBOARD.DAT");
  Touch("d/pcb/pcboard.dat");
  Touch("e/PCB/PCBOARD.DAT");
  fs::create_directories(root_ / "c");
  auto map = plat::ParseDriveMap("A=" + Root() + "/a;C=" + Root() + "/c;E=" + Root() + "/e;D=" + Root() + "/d");
  EXPECT_EQ(plat::ScanDrives(map, "\\PCB\\PCBOARD.DAT"), "D:\\PCB\\PCBOARD.DAT");
  Touch("c/PCB/PCBOARD.DAT");
  EXPECT_EQ(plat::ScanDrives(map, "\\PCB\\PCBOARD.DAT"), "C:\\PCB\\PCBOARD.DAT");
  // Drive A is never tried.
  EXPECT_EQ(plat::ScanDrives(plat::ParseDriveMap("A=" + Root() + "/a"), "\\PCB\\PCBOARD.DAT"), std::nullopt);
  EXPECT_EQ(plat::ScanDrives(plat::DriveMap{}, "\\PCB\\PCBOARD.DAT"), std::nullopt);
}

TEST(DriveMapError, NamesTheFirstMalformedEntry) {
  struct Case {
    const char* text;
    std::optional<std::string> bad;
  };
  const Case cases[] = {
      {"C=/srv/bbs/c;D=/mnt/cd", std::nullopt},
      {"c=/srv/c/;;", std::nullopt},  // empty entries and a trailing ';' are fine
      {"", std::nullopt},
      {"C:/srv/bbs/c", "C:/srv/bbs/c"},  // ':' for '='
      {"C=/a;CD=/b", "CD=/b"},
      {"1=/c", "1=/c"},
      {"D=", "D="},
      {"C=srv/c", "C=srv/c"},  // a relative folder
      {"C=/a; D=/b", " D=/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::DriveMapError(c.text), c.bad) << c.text;
}

// DOS takes a relative path from the current folder, '.' and '..' by their
// names, and never climbs above a drive's root.
TEST(DosJoin, ResolvesAsDosDoes) {
  struct Case {
    const char* folder;
    const char* path;
    const char* joined;
  };
  const Case cases[] = {
      {"C:\\PCB\\NODE1", "..\\GEN\\DLPATH.LST", "C:\\PCB\\GEN\\DLPATH.LST"},
      {"C:\\PCB", "GEN\\CMD.LST", "C:\\PCB\\GEN\\CMD.LST"},
      {"C:\\PCB", ".\\gen/./cmd.lst", "C:\\PCB\\gen\\cmd.lst"},
      {"C:\\PCB", "..\\..\\..\\X", "C:\\X"},              // stops at the root
      {"C:\\", "..\\X", "C:\\X"},
      {"C:", "X", "C:\\X"},
      {"C:\\PCB", "\\DOORS\\T.PPE", "C:\\DOORS\\T.PPE"},  // the root of the folder's drive
      {"C:\\PCB", "D:\\A\\..\\..\\B", "D:\\B"},           // absolute on another drive
      {"C:\\PCB", "C:GEN", "C:\\PCB\\GEN"},               // drive-relative, the folder's drive
      {"C:\\PCB", "D:GEN", "D:\\GEN"},                    // another drive: its root
      {"C:\\PCB", "..", "C:\\"},
      {"/srv/doors", "..\\gen\\dlpath.lst", "/srv/gen/dlpath.lst"},  // a host folder
      {"/srv/doors", "..\\..\\..", "/"},
      {"/srv/doors", "C:\\PCB\\CMD.LST", "C:\\PCB\\CMD.LST"},
      {"/srv/doors", "\\etc\\x", "/etc/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::DosJoin(c.folder, c.path), c.joined) << c.folder << " + " << c.path;
  EXPECT_TRUE(plat::IsRelativeDosPath("..\\GEN\\X"));
  EXPECT_TRUE(plat::IsRelativeDosPath("GEN"));
  EXPECT_FALSE(plat::IsRelativeDosPath("\\GEN"));
  EXPECT_FALSE(plat::IsRelativeDosPath("C:GEN"));
  EXPECT_FALSE(plat::IsRelativeDosPath("/srv/x"));
}

TEST_F(ScratchTree, DotDotNeverLeavesAMappedDrive) {
  Touch("c/PCB/DLPATH.LST");
  Touch("outside/DLPATH.LST");
  auto map = plat::ParseDriveMap("C=" + Root() + "/c");
  EXPECT_EQ(plat::HostPath(map, "C:\\..\\..\\outside\\DLPATH.LST"), Root() + "/c/outside/DLPATH.LST");
  EXPECT_EQ(plat::HostPath(map, "C:\\PCB\\..\\..\\PCB\\.\\dlpath.lst"), Root() + "/c/PCB/DLPATH.LST");
  EXPECT_EQ(plat::HostPath(map, "C:\\.."), Root() + "/c");
  EXPECT_EQ(plat::ResolveFrom(map, "C:\\PCB", "..\\..\\outside\\DLPATH.LST"), Root() + "/c/outside/DLPATH.LST");
}

TEST_F(ScratchTree, ResolveFromMatchesEachNameRegardlessOfCase) {
  Touch("c/pcb/gen/dlpath.lst");
  Touch("host/Gen/Cmd.Lst");
  fs::create_directories(root_ / "host/Node1");
  auto map = plat::ParseDriveMap("C=" + Root() + "/c");
  EXPECT_EQ(plat::ResolveFrom(map, "C:\\PCB\\NODE1", "..\\GEN\\DLPATH.LST"), Root() + "/c/pcb/gen/dlpath.lst");
  // From a host folder the host's names are matched the same way.
  EXPECT_EQ(plat::ResolveFrom(map, Root() + "/host/Node1", "..\\GEN\\CMD.LST"), Root() + "/host/Gen/Cmd.Lst");
  // A name that matches nothing stays as written.
  EXPECT_EQ(plat::ResolveFrom(map, "C:\\PCB", "NEW\\X.LST"), Root() + "/c/pcb/NEW/X.LST");
  // A drive without a folder: the DOS path as it stands, and it says so.
  EXPECT_EQ(plat::ResolveFrom(map, "D:\\PCB", "X"), "D:\\PCB\\X");
  EXPECT_TRUE(plat::OnUnmappedDrive(map, "D:\\PCB\\X"));
  EXPECT_FALSE(plat::OnUnmappedDrive(map, "C:\\PCB\\X"));
  EXPECT_FALSE(plat::OnUnmappedDrive(map, "/srv/x"));
}

// A drive folder given through a link is known by both names: a path the
// operator reached through the link maps into the drive too.
TEST_F(ScratchTree, DriveFolderKnownByTheNameGivenAndItsRealOne) {
  fs::create_directories(root_ / "real/DOORS");
  fs::create_directory_symlink(root_ / "real", root_ / "link");
  const std::string dosdrives = "C=" + Root() + "/link";
  auto map = plat::DriveMapFromEnvironment([&](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "DOSDRIVES") return dosdrives;
    return std::nullopt;
  });
  EXPECT_EQ(plat::BoardPath(map, Root() + "/real/DOORS"), "C:\\DOORS");
  EXPECT_EQ(plat::BoardPath(map, Root() + "/link/DOORS"), "C:\\DOORS");
  EXPECT_EQ(plat::HostPath(map, "C:\\doors"), fs::canonical(root_ / "real").string() + "/DOORS");
}

}  // namespace
