// Boards inside a DOS emulator, as their operators set them up: the board
// named by a host path, PKZIP.EXE on the board's DOS path, the map and the
// path from a DOSBox configuration, and a board laid out by its own
// installer (node folders, NODE1.BAT, relative paths).
#include <gtest/gtest.h>

#include <filesystem>

#include "board_tree.h"
#include "install/boarddrive.h"
#include "install/run.h"
#include "screen/console.h"
#include "screen/memory_screen.h"

namespace {

namespace fs = std::filesystem;
using plat::HostSyntax;
using testing_install::BoardTree;
using testing_install::kCmdLst;
using testing_install::CommandRecord;
using testing_install::ConferenceFile;
using testing_install::kDlpathLst;
using testing_install::PcboardDat;
using testing_install::Scratch;

std::string Final(const std::string& message) { return "\nTavrin Install 1.10\r\n" + message; }

struct Installer {
  screen::MemoryScreen screen;  // Esc once the keys are used up
  screen::Console con{screen};
  install::Outcome outcome;
  // Enter at the PCBOARD.DAT prompt, Y, SPLIT, a key to leave the summary.
  explicit Installer(const install::InstallEnv& env, const std::string& keys = "\r\r\rx") : screen(keys) {
    outcome = install::RunInstaller(con, env);
  }
  // The characters of row y from column x on the screen at key read n.
  std::string Row(std::size_t n, int y, int x, int len) const {
    if (n >= screen.screens().size()) return {};
    return screen::RowText(screen.screens()[n], y, x, x + len - 1);
  }
};

std::string Replaced(std::string text, const std::string& mark, const std::string& with) {
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
    text.replace(at, mark.size(), with);
  return text;
}

TEST(DriveEntryFor, FromWherePcboardDatLiesAndTheBoardsOwnPath) {
  struct Case {
    HostSyntax syntax;
    const char* dat_folder;
    const char* board_path;
    std::optional<std::string> folder;  // drive is the path's
  };
  const Case cases[] = {
      {HostSyntax::Posix, "/srv/bbs/c/PCB", "C:\\PCB\\CNAME.@@@", "/srv/bbs/c"},
      {HostSyntax::Posix, "/srv/bbs/c/pcb", "C:\\PCB\\GEN\\CMD.LST", "/srv/bbs/c"},  // any case
      {HostSyntax::Posix, "/srv/bbs/c/PCB/NODE1", "C:\\PCB\\CMD.LST", "/srv/bbs/c"},  // a node's PCBOARD.DAT
      {HostSyntax::Posix, "/srv/bbs/d/BBS/PCB", "D:\\BBS\\PCB\\CMD.LST", "/srv/bbs/d"},
      {HostSyntax::Posix, "/PCB", "C:\\PCB\\CMD.LST", "/"},
      {HostSyntax::Posix, "/srv/elsewhere", "C:\\PCB\\CMD.LST", std::nullopt},
      {HostSyntax::Posix, "/srv/bbs/c/PCB", "C:\\CMD.LST", std::nullopt},  // in the root: nothing to match
      {HostSyntax::Posix, "/srv/bbs/c/PCB", "..\\GEN\\CMD.LST", std::nullopt},
      {HostSyntax::Windows, "D:\\RETRO\\BBS\\PCB", "C:\\PCB\\CNAME", "D:\\RETRO\\BBS"},
      {HostSyntax::Windows, "D:/Retro/Bbs/pcb", "C:\\PCB\\CNAME", "D:/Retro/Bbs"},
      {HostSyntax::Windows, "Q:\\PCB", "C:\\PCB\\CNAME", "Q:\\"},
      {HostSyntax::Windows, "\\\\server\\share\\PCB", "C:\\PCB\\CNAME", "\\\\server\\share"},
      {HostSyntax::Windows, "D:\\PCB", "C:\\BBS\\CNAME", std::nullopt},
  };
  for (const auto& c : cases) {
    auto entry = install::DriveEntryFor(c.dat_folder, c.board_path, c.syntax);
    EXPECT_EQ(entry ? std::optional<std::string>(entry->folder) : std::nullopt, c.folder)
        << c.dat_folder << " " << c.board_path;
    if (entry) {
      EXPECT_EQ(entry->drive, c.board_path[0]) << c.dat_folder;
    }
  }
}

// PCBOARD.DAT given at a host path, its DOS paths on a drive that the map
// does not cover or that leads to another folder: refused before anything
// is made or changed, with the DOSDRIVES line that maps the board.
TEST(WrongBoard, RefusedWithTheLineThatMapsIt) {
  struct Case {
    const char* what;
    const char* dosdrives;  // $S stands for the scratch folder
    std::string message;    // "" when the run goes through
  };
  const Case cases[] = {
      {"no map", "",
       "Error!  $C/PCB/PCBOARD.DAT names C:\\PCB\\CNAME.@@@, on drive C:, which no DOSDRIVES entry maps: vanstow "
       "would not change this board's files.\r\nMap drive C: to the board's folder:\r\n  export DOSDRIVES='C=$C'\r\n\n"},
      {"drive C is another board", "C=$S/other",
       "Error!  $C/PCB/PCBOARD.DAT names C:\\PCB\\CNAME.@@@, but drive C: is $S/other here, not the folder that "
       "holds this board ($C): vanstow would not change this board's files.\r\nMap drive C: to the board's "
       "folder:\r\n  export DOSDRIVES='C=$C'\r\n\n"},
      {"the map that holds it", "C=$S/c", ""},
  };
  for (const auto& c : cases) {
    BoardTree b;
    fs::create_directories(b.s.root() / "other/PCB");
    const std::string scratch = fs::canonical(b.s.root()).string();
    auto env = b.Env();
    env.drives = plat::ParseDriveMap(Replaced(c.dosdrives, "$S", scratch));
    plat::ResolveDriveFolders(env.drives);
    env.pcbdat = scratch + "/c/PCB/PCBOARD.DAT";
    if (!env.drives.InUse()) {
      // Without a map the install folder is a host path; its refusal would
      // come later, after this one.
      env.program_path = b.s.Path("c/DOORS/vanstow");
    }
    Installer run(env);
    if (c.message.empty()) {
      EXPECT_EQ(run.outcome.status, 0) << c.what << run.outcome.final_text;
      EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN.PPE")) << c.what;
      continue;
    }
    EXPECT_EQ(run.outcome.status, 1) << c.what;
    EXPECT_EQ(run.outcome.final_text, Final(Replaced(Replaced(c.message, "$C", scratch + "/c"), "$S", scratch)))
        << c.what;
    EXPECT_EQ(run.outcome.changes, "Nothing was changed.\r\n\n") << c.what;
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst) << c.what;
    EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathLst) << c.what;
    EXPECT_FALSE(b.s.Exists("c/DOORS/USERDATA")) << c.what;
    EXPECT_FALSE(b.s.Exists("c/DOORS/DOWNLOAD")) << c.what;
  }
}

// PKZIP.EXE on the board's DOS path: each entry through the map, the
// emulator's own drives passed over, then the host's PATH.
TEST(DosPath, PkzipOnTheBoardsPath) {
  BoardTree b;
  fs::remove(b.s.root() / "bin/PKZIP.EXE");
  auto env = b.Env();
  env.path = b.s.Path("bin");
  env.dos_path = {"Z:\\", "C:\\UTILS", "F:\\TOOLS"};
  env.dos_path_from = "DOSPATH";
  env.drives.image['F' - 'A'] = "line 9 of dosbox.conf mounts drive F: from an image (imgmount f x.img), which "
                                "cannot be mapped";
  Installer missing(env);
  EXPECT_EQ(missing.outcome.status, 1);
  EXPECT_EQ(missing.outcome.final_text,
            Final(Replaced("Error!  Please put PKZIP.EXE in your path and rerun INSTALL\r\n"
                           "  looked in C:\\UTILS ($S/c/UTILS)\r\n"
                           "  looked in $S/work\r\n"
                           "  looked in $S/bin\r\n"
                           "  passed over Z:\\: drive Z: is not mapped\r\n"
                           "  passed over F:\\TOOLS: line 9 of dosbox.conf mounts drive F: from an image (imgmount f "
                           "x.img), which cannot be mapped\r\n\n",
                           "$S", b.s.root().string())));
  EXPECT_EQ(missing.outcome.changes, "Nothing was changed.\r\n\n");

  b.s.Write("c/utils/pkzip.exe", "");  // found in any letter case
  Installer found(env);
  EXPECT_EQ(found.outcome.status, 0) << found.outcome.final_text;
}

// A board laid out as the board's own installer lays it out: PCBOARD.DAT in
// C:\PCB naming its files relative to the node folder, node folders below
// it, NODE1.BAT (and more) beside it.  Nothing but the map and PCBDAT set.
struct InstallerBoard {
  Scratch s;
  InstallerBoard() {
    s.Write("c/PCB/PCBOARD.DAT", PcboardDat("..\\MAIN\\CNAMES", "..\\GEN\\CMD.LST"));
    s.Write("c/PCB/MAIN/CNAMES.@@@", ConferenceFile("..\\GEN\\DLPATH.LST"));
    s.Write("c/PCB/GEN/DLPATH.LST", "C:\\PCB\\UPLOAD\\\r\n");
    s.Write("c/PCB/GEN/CMD.LST", kCmdLst);
    fs::create_directories(s.root() / "c/PCB/NODE1");
    fs::create_directories(s.root() / "c/PCB/NODE2");
    for (const char* name : {"TAVRIN.EXE", "vanstow", "TAVRIN.PPE", "mendrix", "peekrow"})
      s.Write(std::string("c/DOORS/TAVRIN/") + name, "");
    s.Write("c/UTILS/PKZIP.EXE", "");
  }
  void NodeBat(int n, const std::string& dir) {
    s.Write("c/PCB/NODE" + std::to_string(n) + ".BAT",
            "@echo off\r\nSET PCBDRIVE=C:\r\nSET PCBDIR=" + dir + "\r\nSET PCBDAT=C:\\PCB\\PCBOARD.DAT\r\nC:\r\nCD " +
                dir + "\r\nBOARD\r\n");
  }
  install::InstallEnv Env() const {
    install::InstallEnv env;
    env.program_path = s.Path("c/DOORS/TAVRIN/vanstow");
    env.cwd = s.Path("c/DOORS/TAVRIN");
    env.pcbdat = "C:\\PCB\\PCBOARD.DAT";
    env.drives = plat::ParseDriveMap("C=" + s.Path("c"));
    env.dos_path = {"Z:\\", "C:\\UTILS"};
    return env;
  }
};

TEST(InstallerLayout, NodeFolderFromTheBoardItself) {
  struct Case {
    const char* what;
    void (*arrange)(InstallerBoard&, install::InstallEnv&);
    const char* shown;  // beside "Checking PCBOARD.DAT  OK"
  };
  const Case cases[] = {
      {"NODE1.BAT, the lowest node first",
       [](InstallerBoard& b, install::InstallEnv&) {
         b.NodeBat(2, "\\ELSE\\WHERE\\Y");  // nothing below it leads to GEN
         b.NodeBat(1, "\\PCB\\NODE1");
         fs::remove_all(b.s.root() / "c/PCB/NODE2");
       },
       "node folder C:\\PCB\\NODE1"},
      {"NODE2.BAT before NODE10.BAT, by number",
       [](InstallerBoard& b, install::InstallEnv&) {
         b.NodeBat(10, "\\ELSE\\WHERE\\X");
         b.NodeBat(2, "\\PCB\\NODE2");
       },
       "node folder C:\\PCB\\NODE2"},
      {"the emulator's [autoexec]",
       [](InstallerBoard& b, install::InstallEnv& env) {
         fs::remove_all(b.s.root() / "c/PCB/NODE2");
         fs::rename(b.s.root() / "c/PCB/NODE1", b.s.root() / "c/PCB/N1");
         env.conf_pcbdrive = "C:";
         env.conf_pcbdir = "\\PCB\\N1";
         env.conf_pcbdir_from = "line 12 of dosbox.conf";
       },
       "node folder C:\\PCB\\N1"},
      {"the node folders below PCBOARD.DAT's", [](InstallerBoard&, install::InstallEnv&) {},
       "node folders C:\\PCB\\NODE1"},
  };
  for (const auto& c : cases) {
    InstallerBoard b;
    auto env = b.Env();
    c.arrange(b, env);
    Installer run(env);
    EXPECT_EQ(run.outcome.status, 0) << c.what << run.outcome.final_text;
    // At the command's question (the second key read).
    EXPECT_EQ(run.Row(1, 9, 10, 20), "Checking PCBOARD.DAT") << c.what;
    EXPECT_EQ(run.Row(1, 9, 44, static_cast<int>(std::string(c.shown).size())), c.shown) << c.what;
    EXPECT_EQ(b.s.Read("c/PCB/GEN/CMD.LST"), kCmdLst + CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN\\TAVRIN.PPE"))
        << c.what;
    EXPECT_EQ(b.s.Read("c/PCB/GEN/DLPATH.LST"), "C:\\PCB\\UPLOAD\\\r\nC:\\DOORS\\TAVRIN\\DOWNLOAD\\\r\n") << c.what;
  }
}

// When nothing tells the node folder, the failure says what was looked at,
// and the run has made nothing.
TEST(InstallerLayout, NoNodeFolderFoundMakesNothing) {
  InstallerBoard b;
  fs::remove_all(b.s.root() / "c/PCB/NODE1");
  fs::remove_all(b.s.root() / "c/PCB/NODE2");
  b.NodeBat(1, "\\ELSE\\WHERE");
  Installer run(b.Env());
  EXPECT_EQ(run.outcome.status, 1);
  EXPECT_EQ(run.outcome.final_text,
            Final(Replaced("Error!  Could not open ..\\MAIN\\CNAMES.@@@\r\n"
                           "  tried $C/DOORS/MAIN/CNAMES.@@@: No such file or directory\r\n"
                           "  tried $C/ELSE/MAIN/CNAMES.@@@: No such file or directory\r\n"
                           "  tried $C/MAIN/CNAMES.@@@: No such file or directory\r\n"
                           "  node folder C:\\ELSE\\WHERE, from line 3 of NODE1.BAT\r\n"
                           "  Setting PCBDIR to the board's node folder (PCBDIR=C:\\PCB\\NODE1) lets vanstow find it"
                           "\r\n\n",
                           "$C", b.s.Path("c"))));
  EXPECT_EQ(run.outcome.changes, "Nothing was changed.\r\n\n");
  EXPECT_FALSE(b.s.Exists("c/DOORS/TAVRIN/USERDATA"));
  EXPECT_FALSE(b.s.Exists("c/DOORS/TAVRIN/DOWNLOAD"));
}

// The whole setting from a DOSBox configuration as its operator keeps it.
TEST(DosboxConfig, BoardSetUpFromIt) {
  InstallerBoard b;
  b.NodeBat(1, "\\PCB\\NODE1");
  fs::create_directories(b.s.root() / "home/op");
  fs::rename(b.s.root() / "c", b.s.root() / "home/op/My BBS");
  b.s.Write("home/op/.dosbox/dosbox-0.74-3.conf",
            "[dosbox]\nmemsize=16\n\n[autoexec]\n# Lines in this section will be run at startup.\n"
            "mount c \"~/My BBS\" -freesize 512\n"
            "mount d /media/cdrom -t cdrom -label BBSCD\n"
            "imgmount e /srv/images/tools.img -t hdd -fs fat\n"
            "set path=%PATH%;E:\\TOOLS;C:\\UTILS\n"
            "c:\ncd \\PCB\\NODE1\n");
  plat::SetupInput in;
  in.dosboxconf = b.s.Path("home/op/.dosbox/dosbox-0.74-3.conf");
  in.conf_text = b.s.Read("home/op/.dosbox/dosbox-0.74-3.conf");
  in.home = b.s.Path("home/op");
  plat::BoardSetup setup = plat::BoardSetupFrom(in);
  plat::ResolveDriveFolders(setup.drives);
  ASSERT_EQ(setup.error, std::nullopt);

  install::InstallEnv env;
  install::UseBoardSetup(setup, env);
  env.program_path = b.s.Path("home/op/My BBS/DOORS/TAVRIN/vanstow");
  env.cwd = b.s.Path("home/op/My BBS/DOORS/TAVRIN");
  env.pcbdat = "C:\\PCB\\PCBOARD.DAT";
  Installer run(env);
  EXPECT_EQ(run.outcome.status, 0) << run.outcome.final_text;
  EXPECT_EQ(b.s.Read("home/op/My BBS/PCB/GEN/CMD.LST"),
            kCmdLst + CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN\\TAVRIN.PPE"));

  // Without PKZIP.EXE the failure names each folder of the path, the
  // image's drive with the line that mounts it.
  fs::remove(b.s.root() / "home/op/My BBS/UTILS/PKZIP.EXE");
  Installer missing(env);
  EXPECT_NE(missing.outcome.final_text.find(
                "  passed over E:\\TOOLS: line 8 of " + b.s.Path("home/op/.dosbox/dosbox-0.74-3.conf") +
                " mounts drive E: from an image (imgmount e /srv/images/tools.img -t hdd -fs fat), which cannot be "
                "mapped\r\n"),
            std::string::npos)
      << missing.outcome.final_text;
}

}  // namespace
