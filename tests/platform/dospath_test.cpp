#include "platform/dospath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
      {"/srv/bbs/c/doors/TAVRIN/vanstow", "D:\\TAVRIN\\vanstow"},  // longest match
      {"/srv/bbs/c/doorsx/A", "C:\\doorsx\\A"},                    // a name that only starts alike
      {"/srv/bbs/c", "C:"},
      {"/srv/bbs/c/", "C:"},
      {"/srv/bbs/c/PCB/", "C:\\PCB"},
      {"/srv/bbs/cc/A", "/srv/bbs/cc/A"},  // not inside any mapped folder
      {"/home/sysop/tavrin", "/home/sysop/tavrin"},
      {"/mnt/x", "E:\\x"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::BoardPath(map, c.host), c.board) << c.host;
  EXPECT_EQ(plat::BoardPath(plat::ParseDriveMap("C=/"), "/srv/x"), "C:\\srv\\x");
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

}  // namespace
