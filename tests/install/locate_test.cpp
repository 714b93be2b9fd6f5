#include "install/locate.h"

#include <gtest/gtest.h>

#include "install/check.h"
#include "scratch.h"

namespace {

using install::InstallEnv;
using install::InstallState;
using testing_install::Scratch;

TEST(InstallDirectory, CutsBeforeTheLastSeparator) {
  struct Case {
    const char* program;
    const char* dir;
  };
  const Case cases[] = {
      {"C:\\DOORS\\TAVRIN\\vanstow", "C:\\DOORS\\TAVRIN"},
      {"C:\\VANSTOW.EXE", "C:"},
      {"/srv/tavrin/vanstow", "/srv/tavrin"},
      {"/vanstow", ""},  // the first character is not searched
      {"vanstow", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(install::InstallDirectory(c.program), c.dir) << c.program;
}

TEST(InstallDirectory, PathsInTheBoardsForm) {
  struct Case {
    std::string dosdrives, program, prefix, download;
  };
  const Case cases[] = {
      {"C=/srv/c", "/srv/c/DOORS/vanstow", "C:\\DOORS\\", "C:\\DOORS\\DOWNLOAD"},
      {"C=/srv/c", "/srv/c/vanstow", "C:\\", "C:\\DOWNLOAD"},  // the root of a drive
      {"C=/srv/c", "/home/op/t/vanstow", "/home/op/t/", "/home/op/t/DOWNLOAD"},
      {"", "/home/op/t/vanstow", "/home/op/t/", "/home/op/t/DOWNLOAD"},
  };
  for (const auto& c : cases) {
    InstallEnv env;
    env.program_path = c.program;
    env.drives = plat::ParseDriveMap(c.dosdrives);
    InstallState st;
    install::SetInstallPaths(env, st);
    EXPECT_EQ(st.prefix, c.prefix) << c.program;
    EXPECT_EQ(st.download, c.download) << c.program;
    EXPECT_EQ(st.userdata, c.prefix + "USERDATA") << c.program;
  }
}

// On Windows the install folder's drive letter may be the host's or the
// board's: only a folder inside a mapped one is the board's while a map is
// in use, whatever the case of its names and its separators.
TEST(InstallDirectory, WindowsFolders) {
  struct Case {
    std::string dosdrives, program, prefix;
    bool foreign;
  };
  const Case cases[] = {
      {"C=D:\\RETRO\\BBS", "D:\\RETRO\\BBS\\DOORS\\TAVRIN\\vanstow.exe", "C:\\DOORS\\TAVRIN\\", false},
      {"C=d:/retro/bbs", "D:\\RETRO\\BBS\\DOORS\\vanstow.exe", "C:\\DOORS\\", false},
      {"C=D:\\RETRO\\BBS", "E:\\TAVRIN\\vanstow.exe", "E:\\TAVRIN\\", true},  // the host's E:
      {"", "E:\\TAVRIN\\vanstow.exe", "E:\\TAVRIN\\", false},  // no map: the system's drives
  };
  for (const auto& c : cases) {
    InstallEnv env;
    env.program_path = c.program;
    env.drives = plat::ParseDriveMap(c.dosdrives, plat::HostSyntax::Windows);
    InstallState st;
    install::SetInstallPaths(env, st);
    EXPECT_EQ(st.prefix, c.prefix) << c.program;
    EXPECT_EQ(st.install_dir_foreign, c.foreign) << c.program;
    // A board that names DOS paths cannot use a folder of the host's.
    st.pcboard_dat = "C:\\PCB\\PCBOARD.DAT";
    auto refused = install::CheckBoardFiles(env.drives, st);
    if (c.foreign) {
      ASSERT_TRUE(refused) << c.program;
      EXPECT_EQ(install::FormatMessage(refused->format, refused->arg),
                "Error!  The install folder E:\\TAVRIN is on no drive that DOSDRIVES maps, and the board names its "
                "files in DOS form: it could not use this folder.\r\nMap the drive that holds it, in the form set "
                "DOSDRIVES=C=D:\\RETRO\\BBS;D=E:\\  (PowerShell: $env:DOSDRIVES='C=D:\\RETRO\\BBS;D=E:\\')\r\n\n");
    }
  }
}

TEST(LocatePcboardDat, OrderOfTheSearch) {
  Scratch s;
  InstallEnv env;
  env.cwd = s.Path("cwd");
  env.path = s.Path("p1") + ":" + s.Path("p2");
  env.drives = plat::ParseDriveMap("C=" + s.Path("c") + ";D=" + s.Path("d"));
  std::filesystem::create_directories(env.cwd);

  EXPECT_EQ(install::LocatePcboardDat(env), std::nullopt);
  s.Write("d/PCB/PCBOARD.DAT", "");
  EXPECT_EQ(install::LocatePcboardDat(env), "D:\\PCB\\PCBOARD.DAT");
  s.Write("c/pcb/pcboard.dat", "");
  EXPECT_EQ(install::LocatePcboardDat(env), "C:\\PCB\\PCBOARD.DAT");
  s.Write("p2/PCBOARD.DAT/x", "");  // a folder of that name counts
  EXPECT_EQ(install::LocatePcboardDat(env), s.Path("p2/PCBOARD.DAT"));
  s.Write("p1/Pcboard.Dat", "");
  EXPECT_EQ(install::LocatePcboardDat(env), s.Path("p1/Pcboard.Dat"));
  s.Write("cwd/PCBOARD.DAT", "");
  EXPECT_EQ(install::LocatePcboardDat(env), s.Path("cwd/PCBOARD.DAT"));
  // A search result inside a mapped folder is shown in its DOS form.
  env.drives = plat::ParseDriveMap("E=" + s.Path("cwd"));
  EXPECT_EQ(install::LocatePcboardDat(env), "E:\\PCBOARD.DAT");
  // PCBDAT is taken as it stands, without a test.
  env.pcbdat = "X:\\NOWHERE\\PCBOARD.DAT";
  EXPECT_EQ(install::LocatePcboardDat(env), "X:\\NOWHERE\\PCBOARD.DAT");
}

TEST(FindOnPath, CurrentFolderFirstThenPathInOrder) {
  Scratch s;
  s.Write("cwd/.keep", "");
  s.Write("b/pkzip.exe", "");
  s.Write("a/PKZIP.EXE", "");
  std::string list = s.Path("none") + "::" + s.Path("b") + ":" + s.Path("a");
  EXPECT_EQ(install::FindOnPath("PKZIP.EXE", s.Path("cwd"), list), s.Path("b/pkzip.exe"));
  EXPECT_EQ(install::FindOnPath("PKZIP.EXE", s.Path("cwd"), ""), std::nullopt);
  // A relative entry lies below the current folder, not the process's own.
  s.Write("cwd/tools/PKZIP.EXE", "");
  EXPECT_EQ(install::FindOnPath("PKZIP.EXE", s.Path("cwd"), "tools:" + list), s.Path("cwd/tools/PKZIP.EXE"));
  s.Write("cwd/PkZip.Exe", "");
  EXPECT_EQ(install::FindOnPath("PKZIP.EXE", s.Path("cwd"), list), s.Path("cwd/PkZip.Exe"));
}

TEST(ProductFiles, TheLastMissingOneIsReported) {
  const char* all[] = {"TAVRIN.EXE", "VANSTOW.EXE", "TAVRIN.PPE", "MENDRIX.EXE", "PEEKROW.EXE"};
  struct Case {
    std::vector<std::string> present;
    int reported;
  };
  const Case cases[] = {
      {{"TAVRIN.EXE", "VANSTOW.EXE", "TAVRIN.PPE", "MENDRIX.EXE", "PEEKROW.EXE"}, 0},
      {{"tavrin.exe", "vanstow", "Tavrin.Ppe", "mendrix", "PEEKROW"}, 0},  // any case; our host names
      {{"VANSTOW.EXE", "TAVRIN.PPE", "PEEKROW.EXE"}, 4},                  // TAVRIN.EXE and MENDRIX.EXE missing
      {{"TAVRIN.EXE", "TAVRIN.PPE", "MENDRIX.EXE", "PEEKROW.EXE"}, 2},
      {{"tavrin", "VANSTOW.EXE", "tavrin.ppe", "MENDRIX.EXE", "PEEKROW.EXE"}, 1},  // TAVRIN only by its own name
      {{}, 5},
  };
  for (const auto& c : cases) {
    Scratch s;
    s.Write("c/DOORS/.keep", "");
    for (const auto& name : c.present) s.Write("c/DOORS/" + name, "");
    auto drives = plat::ParseDriveMap("C=" + s.Path("c"));
    EXPECT_EQ(install::MissingProductFile(drives, "C:\\DOORS\\"), c.reported) << testing::PrintToString(c.present);
  }
  EXPECT_STREQ(install::ProductFileMessage(2), "Error!  Could not find INSTALL.EXE\r\n\n");
  for (int n = 1; n <= install::kProductFiles; ++n)
    if (n != 2) {
      EXPECT_EQ(install::ProductFileMessage(n), "Error!  Could not find " + std::string(all[n - 1]) + "\r\n\n");
    }
}

}  // namespace
