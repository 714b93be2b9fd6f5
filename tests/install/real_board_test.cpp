// The installer on boards as the board's own setup leaves them: relative
// DOS paths, names in lower case on the host, lists that are links, files
// that belong to the board's own user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "board_tree.h"
#include "install/dlpath.h"
#include "install/run.h"
#include "platform/changehook.h"
#include "screen/console.h"
#include "screen/memory_screen.h"

namespace {

namespace fs = std::filesystem;
using testing_install::kCmdLst;
using testing_install::CommandRecord;
using testing_install::PcboardDat;
using testing_install::Scratch;
using testing_install::kSetupDlpath;
using testing_install::SetupBoard;

std::string Final(const std::string& message) { return "\nTavrin Install 1.10\r\n" + message; }

// Enter at the PCBOARD.DAT prompt, Y, SPLIT, a key to leave the summary.
install::Outcome RunVanstow(const install::InstallEnv& env, const std::string& keys = "\r\r\rx") {
  screen::MemoryScreen screen(keys);
  screen::Console con(screen);
  return install::RunInstaller(con, env);
}

// text with every "$C" replaced by the host folder of drive C.
std::string OnDriveC(std::string text, const Scratch& s) {
  for (auto at = text.find("$C"); at != std::string::npos; at = text.find("$C", at))
    text.replace(at, 2, s.Path("c"));
  return text;
}

// The list after the installer added prefix's DOWNLOAD folder.
std::string ListWith(const std::string& prefix) {
  return "C:\\PCB\\UPLOAD\\\r\n" + prefix + "DOWNLOAD\\\r\n%C:\\PCB\\INDEX\\CONF0.IDX\r\n";
}

// The board as it was: nothing of its files changed.
void ExpectUnchanged(const SetupBoard& b, const std::string& what) {
  EXPECT_EQ(b.s.Read("c/pcb/gen/dlpath.lst"), kSetupDlpath) << what;
  EXPECT_EQ(b.s.Read("c/pcb/gen/cmd.lst"), kCmdLst) << what;
  EXPECT_FALSE(b.s.Exists("c/pcb/gen/DLPATH.BAK")) << what;
}

// Relative paths are found where DOS and the board find them: from the
// installer's current folder, then the node folder of PCBDRIVE and PCBDIR,
// then PCBOARD.DAT's folder.  What is written and shown keeps the board's
// own form.
TEST(RealBoard, RelativePathsFoundWhereTheBoardFindsThem) {
  struct Case {
    const char* what;
    const char* folder;
    void (*arrange)(SetupBoard&, install::InstallEnv&);
    std::string prefix;
  };
  const Case cases[] = {
      {"one level below the board's root", "c/pcb/tavrin", [](SetupBoard&, install::InstallEnv&) {},
       "C:\\PCB\\TAVRIN\\"},
      {"PCBDAT itself relative", "c/pcb/tavrin",
       [](SetupBoard&, install::InstallEnv& env) { env.pcbdat = "..\\pcboard.dat"; }, "C:\\PCB\\TAVRIN\\"},
      {"elsewhere, with PCBDRIVE and PCBDIR", "c/doors/tavrin",
       [](SetupBoard&, install::InstallEnv& env) {
         env.pcbdrive = "C:";
         env.pcbdir = "\\PCB\\NODE1";
       },
       "C:\\DOORS\\TAVRIN\\"},
      {"elsewhere, PCBDIR with its drive", "c/doors/tavrin",
       [](SetupBoard&, install::InstallEnv& env) { env.pcbdir = "c:\\pcb\\node1"; }, "C:\\DOORS\\TAVRIN\\"},
      {"elsewhere, a multi-node board's PCBOARD.DAT in the node folder", "c/doors/tavrin",
       [](SetupBoard& b, install::InstallEnv& env) {
         b.s.Write("c/pcb/node1/pcboard.dat", b.s.Read("c/pcb/pcboard.dat"));
         env.pcbdat = "C:\\PCB\\NODE1\\PCBOARD.DAT";
       },
       "C:\\DOORS\\TAVRIN\\"},
  };
  for (const auto& c : cases) {
    SetupBoard b;
    auto env = b.Env(c.folder);
    c.arrange(b, env);
    install::Outcome first = RunVanstow(env);
    EXPECT_EQ(first.status, 0) << c.what << "\n" << first.final_text;
    EXPECT_EQ(first.final_text, Final("Installation complete\r\n\n"
                                      "Vanstow made the following change(s) to your PCBoard setup:\r\n"
                                      "  Command SPLIT added to ..\\GEN\\CMD.LST\r\n"
                                      "  " + c.prefix + "DOWNLOAD\\ added to ..\\GEN\\DLPATH.LST\r\n\r\n"))
        << c.what;
    EXPECT_EQ(b.s.Read("c/pcb/gen/dlpath.lst"), ListWith(c.prefix)) << c.what;
    EXPECT_EQ(b.s.Read("c/pcb/gen/DLPATH.BAK"), kSetupDlpath) << c.what;
    EXPECT_EQ(b.s.Read("c/pcb/gen/cmd.lst"), kCmdLst + CommandRecord("SPLIT", c.prefix + "TAVRIN.PPE")) << c.what;
    // The lists keep their host names; nothing is made under the board's
    // spelling beside them.
    EXPECT_FALSE(b.s.Exists("c/pcb/gen/DLPATH.LST")) << c.what;
    EXPECT_FALSE(b.s.Exists("c/pcb/gen/DLPATH.$$$")) << c.what;

    install::Outcome second = RunVanstow(env, "\rx");
    EXPECT_EQ(second.status, 0) << c.what;
    EXPECT_EQ(second.final_text, Final("Installation complete\r\n\n")) << c.what;
  }
}

TEST(RealBoard, NotFoundNamesEveryPathTriedAndHowToHelp) {
  SetupBoard b;
  fs::remove(b.s.root() / "c/pcb/node1");  // nothing tells the node folder
  auto env = b.Env("c/doors/tavrin");
  install::Outcome out = RunVanstow(env);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.final_text,
            OnDriveC(Final("Error!  Could not open ..\\MAIN\\CNAMES.@@@\r\n"
                           "  tried $C/doors/MAIN/CNAMES.@@@: No such file or directory\r\n"
                           "  tried $C/MAIN/CNAMES.@@@: No such file or directory\r\n"
                           "  no node folder: no NODE*.BAT beside PCBOARD.DAT sets PCBDIR, and no node folder lies "
                           "below C:\\PCB\r\n"
                           "  Setting PCBDIR to the board's node folder (PCBDIR=C:\\PCB\\NODE1) lets vanstow find it\r\n\n"),
                     b.s));
  ExpectUnchanged(b, "not found");

  // A node folder that is not the board's is tried too, in its turn.
  env.pcbdir = "C:\\DOORS\\X\\Y";
  out = RunVanstow(env);
  EXPECT_NE(out.final_text.find(OnDriveC("  tried $C/doors/MAIN/CNAMES.@@@: No such file or directory\r\n"
                                         "  tried $C/doors/X/MAIN/CNAMES.@@@: No such file or directory\r\n"
                                         "  tried $C/MAIN/CNAMES.@@@",
                                         b.s)),
            std::string::npos)
      << out.final_text;
}

// Whatever would stop the run later is found before the first change to the
// board's files (only the working folders may have been made).
TEST(RealBoard, RefusedBeforeAnyChange) {
  struct Case {
    const char* what;
    const char* line232;
    void (*arrange)(SetupBoard&, install::InstallEnv&);
    std::string message;
  };
  const Case cases[] = {
      {"empty line 232", "", [](SetupBoard&, install::InstallEnv&) {},
       "Error!  Line 232 of C:\\PCB\\PCBOARD.DAT is empty: the board has no command list (CMD.LST).\r\n"
       "Name one there with the board's setup program, then run vanstow again.\r\n\n"},
      {"line 232 of blanks", "    ", [](SetupBoard&, install::InstallEnv&) {},
       "Error!  Line 232 of C:\\PCB\\PCBOARD.DAT is empty: the board has no command list (CMD.LST).\r\n"
       "Name one there with the board's setup program, then run vanstow again.\r\n\n"},
      {"command list missing", "..\\GEN\\NONE.LST", [](SetupBoard&, install::InstallEnv&) {},
       "Error!  Could not open ..\\GEN\\NONE.LST\r\n"
       "  tried $C/pcb/gen/NONE.LST: No such file or directory\r\n"
       "  tried $C/GEN/NONE.LST: No such file or directory\r\n"
       "  node folder C:\\PCB\\NODE1, found below C:\\PCB\r\n"
       "  Setting PCBDIR to the board's node folder (PCBDIR=C:\\PCB\\NODE1) lets vanstow find it\r\n\n"},
      {"command list not whole records", "..\\GEN\\CMD.LST",
       [](SetupBoard& b, install::InstallEnv&) { b.s.Write("c/pcb/gen/cmd.lst", kCmdLst + "xx"); },
       "Error!  ..\\GEN\\CMD.LST is not a whole number of 64-byte records; nothing was added\r\n\n"},
      {"command list a folder", "..\\GEN", [](SetupBoard&, install::InstallEnv&) {},
       "Error!  Could not open ..\\GEN\r\n  tried $C/pcb/gen: Is a directory\r\n\n"},
      {"download list missing", "..\\GEN\\CMD.LST",
       [](SetupBoard& b, install::InstallEnv&) { fs::remove(b.s.root() / "c/pcb/gen/dlpath.lst"); },
       "Error!  Could not open ..\\GEN\\DLPATH.LST\r\n"
       "  tried $C/pcb/gen/DLPATH.LST: No such file or directory\r\n"
       "  tried $C/GEN/DLPATH.LST: No such file or directory\r\n"
       "  node folder C:\\PCB\\NODE1, found below C:\\PCB\r\n"
       "  Setting PCBDIR to the board's node folder (PCBDIR=C:\\PCB\\NODE1) lets vanstow find it\r\n\n"},
      {"a drive DOSDRIVES does not map", "D:\\GEN\\CMD.LST", [](SetupBoard&, install::InstallEnv&) {},
       "Error!  Could not open D:\\GEN\\CMD.LST\r\n"
       "  drive D: has no DOSDRIVES entry: name its host folder, in the form export DOSDRIVES='C=/srv/bbs/c;D=/mnt/cd'\r\n\n"},
      {"TAVRIN.PPE path of 40 characters", "..\\GEN\\CMD.LST",
       [](SetupBoard& b, install::InstallEnv& env) {
         std::string deep = "c/pcb/" + std::string(23, 'T');
         for (const char* name : {"TAVRIN.EXE", "vanstow", "TAVRIN.PPE", "mendrix", "peekrow"})
           b.s.Write(deep + "/" + name, "");
         env.program_path = b.s.Path(deep + "/vanstow");
       },
       "Error!  The path C:\\PCB\\" + std::string(23, 'T') +
           "\\TAVRIN.PPE is too long for the board's command list: a command record holds a path of at most 39 "
           "characters\r\n\n"},
  };
  for (const auto& c : cases) {
    SetupBoard b(c.line232);
    auto env = b.Env("c/pcb/tavrin");
    c.arrange(b, env);
    std::string cmd_before = b.s.Read("c/pcb/gen/cmd.lst");
    std::string dl_before = b.s.Exists("c/pcb/gen/dlpath.lst") ? b.s.Read("c/pcb/gen/dlpath.lst") : "";
    install::Outcome out = RunVanstow(env);
    EXPECT_EQ(out.status, 1) << c.what;
    EXPECT_EQ(out.final_text, Final(OnDriveC(c.message, b.s))) << c.what;
    EXPECT_EQ(b.s.Read("c/pcb/gen/cmd.lst"), cmd_before) << c.what;
    if (!dl_before.empty()) {
      EXPECT_EQ(b.s.Read("c/pcb/gen/dlpath.lst"), dl_before) << c.what;
    }
    EXPECT_FALSE(b.s.Exists("c/pcb/gen/DLPATH.BAK")) << c.what;
  }
}

TEST(RealBoard, MalformedDosdrivesRefusedBeforeAnythingIsTouched) {
  SetupBoard b;
  auto env = b.Env("c/pcb/tavrin");
  plat::SetupInput in;
  in.dosdrives = "C:/srv/bbs/c";
  plat::BoardSetup setup = plat::BoardSetupFrom(in);
  env.setup_error = setup.error;
  install::Outcome out = RunVanstow(env);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.final_text, Final("Error!  DOSDRIVES holds the entry \"C:/srv/bbs/c\", which is not a drive letter, "
                                  "'=' and an absolute host folder.\r\n"
                                  "Set it in the form export DOSDRIVES='C=/srv/bbs/c;D=/mnt/cd'\r\n\n"));
  EXPECT_FALSE(b.s.Exists("c/pcb/tavrin/USERDATA"));
  EXPECT_FALSE(b.s.Exists("c/pcb/tavrin/DOWNLOAD"));
  ExpectUnchanged(b, "malformed DOSDRIVES");
}

// An install folder reached through a link inside the mapped drive keeps
// the DOS form the operator used; one the board cannot name is refused.
TEST(RealBoard, InstallFolderThroughALink) {
  struct Case {
    const char* what;
    void (*arrange)(SetupBoard&, install::InstallEnv&);
    std::string prefix;  // "" when refused
  };
  const Case cases[] = {
      {"PWD names the link", [](SetupBoard& b, install::InstallEnv& env) {
         env.pwd = b.s.Path("c/doors/linked");
         env.invoked = "./vanstow";
       },
       "C:\\DOORS\\LINKED\\"},
      {"invoked through the link", [](SetupBoard& b, install::InstallEnv& env) {
         env.invoked = b.s.Path("c/doors/linked/vanstow");
       },
       "C:\\DOORS\\LINKED\\"},
      {"found along PATH through the link", [](SetupBoard& b, install::InstallEnv& env) {
         env.invoked = "vanstow";
         env.path = b.s.Path("c/doors/linked") + ":" + env.path;
       },
       "C:\\DOORS\\LINKED\\"},
      {"a PWD that is another folder", [](SetupBoard& b, install::InstallEnv& env) {
         env.pwd = b.s.Path("c/pcb/tavrin");
         env.invoked = "./vanstow";
       },
       ""},
      {"no path the operator used", [](SetupBoard&, install::InstallEnv&) {}, ""},
  };
  for (const auto& c : cases) {
    SetupBoard b;
    for (const char* name : {"TAVRIN.EXE", "vanstow", "TAVRIN.PPE", "mendrix", "peekrow"})
      b.s.Write(std::string("opt/tavrin/") + name, "");
    fs::create_directory_symlink(b.s.root() / "opt/tavrin", b.s.root() / "c/doors/linked");
    auto env = b.Env("opt/tavrin");  // the resolved folder, as the system gives it
    env.pcbdir = "C:\\PCB\\NODE1";
    c.arrange(b, env);
    install::Outcome out = RunVanstow(env);
    if (c.prefix.empty()) {
      EXPECT_EQ(out.status, 1) << c.what;
      EXPECT_EQ(out.final_text,
                Final("Error!  The install folder " + b.s.Path("opt/tavrin") +
                      " is on no drive that DOSDRIVES maps, and the board names its files in DOS form: it could not "
                      "use this folder.\r\nMap the drive that holds it, in the form "
                      "export DOSDRIVES='C=/srv/bbs/c;D=/mnt/cd'\r\n\n"))
          << c.what;
      ExpectUnchanged(b, c.what);
    } else {
      EXPECT_EQ(out.status, 0) << c.what << "\n" << out.final_text;
      EXPECT_EQ(b.s.Read("c/pcb/gen/dlpath.lst"), ListWith(c.prefix)) << c.what;
      EXPECT_EQ(b.s.Read("c/pcb/gen/cmd.lst"), kCmdLst + CommandRecord("SPLIT", c.prefix + "TAVRIN.PPE")) << c.what;
    }
  }
}

// A ".." in a board path stops at the drive's root, as on DOS.
TEST(RealBoard, DotDotStopsAtTheDrive) {
  SetupBoard b;
  b.s.Write("c/pcb/main/cnames.@@@", testing_install::ConferenceFile("C:\\..\\..\\outside\\DLPATH.LST"));
  b.s.Write("outside/DLPATH.LST", kSetupDlpath);
  b.s.Write("c/outside/dlpath.lst", kSetupDlpath);
  install::Outcome out = RunVanstow(b.Env("c/pcb/tavrin"));
  EXPECT_EQ(out.status, 0) << out.final_text;
  EXPECT_EQ(b.s.Read("outside/DLPATH.LST"), kSetupDlpath);
  EXPECT_FALSE(b.s.Exists("outside/DLPATH.BAK"));
  EXPECT_EQ(b.s.Read("c/outside/dlpath.lst"), ListWith("C:\\PCB\\TAVRIN\\"));
}

// A list that is a link is updated where it lives; the link stays a link,
// and the backup is a plain copy of the old list.
TEST(RealBoard, LinkedDownloadList) {
  SetupBoard b;
  fs::remove(b.s.root() / "c/pcb/gen/dlpath.lst");
  b.s.Write("shared/lists/paths.lst", kSetupDlpath);
  fs::create_symlink("../../../shared/lists/paths.lst", b.s.root() / "c/pcb/gen/dlpath.lst");
  fs::permissions(b.s.root() / "shared/lists/paths.lst", fs::perms(0604));
  install::Outcome out = RunVanstow(b.Env("c/pcb/tavrin"));
  EXPECT_EQ(out.status, 0) << out.final_text;
  EXPECT_TRUE(fs::is_symlink(b.s.root() / "c/pcb/gen/dlpath.lst"));
  EXPECT_EQ(fs::read_symlink(b.s.root() / "c/pcb/gen/dlpath.lst"), "../../../shared/lists/paths.lst");
  EXPECT_EQ(b.s.Read("shared/lists/paths.lst"), ListWith("C:\\PCB\\TAVRIN\\"));
  EXPECT_EQ(fs::status(b.s.root() / "shared/lists/paths.lst").permissions(), fs::perms(0604));
  EXPECT_FALSE(fs::is_symlink(b.s.root() / "c/pcb/gen/DLPATH.BAK"));
  EXPECT_TRUE(fs::is_regular_file(b.s.root() / "c/pcb/gen/DLPATH.BAK"));
  EXPECT_EQ(b.s.Read("c/pcb/gen/DLPATH.BAK"), kSetupDlpath);
  EXPECT_FALSE(b.s.Exists("shared/lists/DLPATH.$$$"));
  EXPECT_FALSE(b.s.Exists("c/pcb/gen/DLPATH.$$$"));

  // A second run finds the entry through the link.
  EXPECT_EQ(RunVanstow(b.Env("c/pcb/tavrin"), "\rx").final_text, Final("Installation complete\r\n\n"));
}

// PCBDIR without a drive letter and no PCBDRIVE: the node folder is taken on
// the drive of PCBOARD.DAT, where the board runs, not on the drive the
// installer is started from.  Here the installer lies on drive D and the
// board on C; the board's relative paths are found only from C:\PCB\NODE1.
TEST(RealBoard, PcbdirWithoutADriveIsOnTheDriveOfPcboardDat) {
  SetupBoard b;
  for (const char* name : {"TAVRIN.EXE", "vanstow", "TAVRIN.PPE", "mendrix", "peekrow"})
    b.s.Write(std::string("d/tavrin/") + name, "");
  // A decoy node folder on D: were PCBDIR taken on the current drive, the
  // board's ..\MAIN\CNAMES would be looked for in D:\PCB\MAIN.
  fs::create_directories(b.s.root() / "d/pcb/node1");
  install::InstallEnv env = b.Env("d/tavrin");
  env.drives = plat::ParseDriveMap("C=" + b.s.Path("c") + ";D=" + b.s.Path("d"));
  env.pcbdir = "\\PCB\\NODE1";
  install::Outcome out = RunVanstow(env);
  EXPECT_EQ(out.status, 0) << out.final_text;
  EXPECT_EQ(b.s.Read("c/pcb/gen/dlpath.lst"), ListWith("D:\\TAVRIN\\"));
  EXPECT_EQ(b.s.Read("c/pcb/gen/cmd.lst"), kCmdLst + CommandRecord("SPLIT", "D:\\TAVRIN\\TAVRIN.PPE"));
}

// The changes the platform layer made, in order.
std::vector<plat::Change> g_changes;
void Record(plat::Change what) { g_changes.push_back(what); }

// The new list is on the disk before it takes the list's name.
TEST(RealBoard, NewListSyncedBeforeItReplacesTheOld) {
  for (bool linked : {false, true}) {
    Scratch s;
    s.Write("c/PCB/real.lst", kSetupDlpath);
    if (linked)
      fs::create_symlink(s.root() / "c/PCB/real.lst", s.root() / "c/PCB/DLPATH.LST");
    else
      fs::rename(s.root() / "c/PCB/real.lst", s.root() / "c/PCB/DLPATH.LST");
    install::InstallState st;
    st.download_list = "C:\\PCB\\DLPATH.LST";
    st.download = "C:\\DOORS\\DOWNLOAD";
    g_changes.clear();
    plat::SetChangeHook(Record);
    auto failure = install::UpdateDownloadList(plat::ParseDriveMap("C=" + s.Path("c")), st);
    plat::SetChangeHook(nullptr);
    ASSERT_FALSE(failure) << linked;
    ASSERT_FALSE(g_changes.empty());
    // The last change is the rename over the list; the new list's last
    // write comes before a sync, which comes before that rename.
    EXPECT_EQ(g_changes.back(), plat::Change::Rename) << linked;
    std::size_t last_write = 0, last_sync = 0;
    for (std::size_t i = 0; i < g_changes.size(); ++i) {
      if (g_changes[i] == plat::Change::Write) last_write = i;
      if (g_changes[i] == plat::Change::Sync) last_sync = i;
    }
    EXPECT_GT(last_sync, last_write) << linked;
    EXPECT_LT(last_sync, g_changes.size() - 1) << linked;
    EXPECT_EQ(s.Read("c/PCB/DLPATH.LST"), "C:\\PCB\\UPLOAD\\\r\nC:\\DOORS\\DOWNLOAD\\\r\n%C:\\PCB\\INDEX\\CONF0.IDX\r\n");
  }
}

// Run as root over a board that belongs to the board's own user: what is
// replaced keeps its owner, group and permissions, and what is made belongs
// to the owner of the folder it is made in.
TEST(RealBoard, OwnershipKeptWhenRunAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: the ownership of a board owned by another user cannot be set up";
  constexpr uid_t kBoardUid = 4321;
  constexpr gid_t kBoardGid = 8765;
  for (bool linked : {false, true}) {
    SetupBoard b;
    if (linked) {
      fs::remove(b.s.root() / "c/pcb/gen/dlpath.lst");
      b.s.Write("c/pcb/lists/paths.lst", kSetupDlpath);
      fs::create_symlink("../lists/paths.lst", b.s.root() / "c/pcb/gen/dlpath.lst");
    }
    for (const auto& entry : fs::recursive_directory_iterator(b.s.root() / "c"))
      ASSERT_EQ(lchown(entry.path().c_str(), kBoardUid, kBoardGid), 0);
    ASSERT_EQ(chown((b.s.root() / "c").c_str(), kBoardUid, kBoardGid), 0);
    std::string list = linked ? "c/pcb/lists/paths.lst" : "c/pcb/gen/dlpath.lst";
    fs::permissions(b.s.root() / list, fs::perms(0660));

    install::Outcome out = RunVanstow(b.Env("c/pcb/tavrin"));
    ASSERT_EQ(out.status, 0) << out.final_text;
    struct Expect {
      std::string rel;
      unsigned mode;  // 0: not checked
    };
    const Expect expects[] = {
        {list, 0660}, {"c/pcb/gen/DLPATH.BAK", 0660}, {"c/pcb/gen/cmd.lst", 0},
        {"c/pcb/tavrin/USERDATA", 0}, {"c/pcb/tavrin/DOWNLOAD", 0},
    };
    for (const auto& e : expects) {
      struct stat st {};
      ASSERT_EQ(stat(b.s.Path(e.rel).c_str(), &st), 0) << e.rel;
      EXPECT_EQ(st.st_uid, kBoardUid) << e.rel << " linked " << linked;
      EXPECT_EQ(st.st_gid, kBoardGid) << e.rel << " linked " << linked;
      if (e.mode != 0) {
        EXPECT_EQ(st.st_mode & 07777, e.mode) << e.rel << " linked " << linked;
      }
    }
    EXPECT_EQ(b.s.Read(list), ListWith("C:\\PCB\\TAVRIN\\"));
    // Nothing else changes hands: the scratch root stays root's.
    struct stat root {};
    ASSERT_EQ(stat(b.s.root().c_str(), &root), 0);
    EXPECT_EQ(root.st_uid, 0u);
  }
}

}  // namespace
