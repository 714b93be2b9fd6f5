// The installer, run as root, on a board whose files belong to the board's
// own user (nobody), with what that user (or anyone with write access to the
// board's folders) could plant there: links at the names vanstow makes or
// replaces, links to files of root, a list named like its own backup,
// FIFOs and devices for the board's files, a second installer at work.
// The cases that need root are skipped without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board_tree.h"
#include "install/check.h"
#include "install/cmdlist.h"
#include "install/config.h"
#include "install/dlpath.h"
#include "install/run.h"
#include "platform/changehook.h"
#include "platform/term/textscreen.h"
#include "screen/console.h"
#include "screen/memory_screen.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;
using testing_install::BoardTree;
using testing_install::kCmdLst;
using testing_install::CommandRecord;
using testing_install::ConferenceFile;
using testing_install::kDlpathLst;
using testing_install::kDlpathNew;
using testing_install::Scratch;

const std::string kRecord = CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN.PPE");
const std::string kRootSecret = "root's own file\n";

std::string Final(const std::string &message) { return "\nTavrin Install 1.10\r\n" + message; }

install::Outcome RunOn(const install::InstallEnv &env, const std::string &keys = "\r\r\rx") {
  screen::MemoryScreen screen(keys);
  screen::Console con(screen);
  return install::RunInstaller(con, env);
}

uid_t NobodyUid() {
  const passwd *pw = getpwnam("nobody");
  return pw != nullptr ? pw->pw_uid : static_cast<uid_t>(-1);
}
gid_t NobodyGid() {
  const passwd *pw = getpwnam("nobody");
  return pw != nullptr ? pw->pw_gid : static_cast<gid_t>(-1);
}

bool CanRunAsRoot() { return geteuid() == 0 && NobodyUid() != static_cast<uid_t>(-1); }

// Hands every file and folder of the board to nobody, links themselves
// included, and the scratch root too, as a board's own user has them.
void GiveBoardToNobody(const Scratch &s) {
  ASSERT_EQ(lchown(s.root().c_str(), NobodyUid(), NobodyGid()), 0);
  for (const auto &e : fs::recursive_directory_iterator(s.root()))
    ASSERT_EQ(lchown(e.path().c_str(), NobodyUid(), NobodyGid()), 0) << e.path();
}

// A file of root's, mode 600, outside the board: what a planted link aims at.
struct RootFile {
  Scratch s;
  std::string path = s.Path("secret");
  RootFile() {
    s.Write("secret", kRootSecret);
    fs::permissions(path, fs::perms(0600));
  }
  void ExpectUntouched(const std::string &what) const {
    EXPECT_EQ(s.Read("secret"), kRootSecret) << what;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << what;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << what;
  }
};

// A link made by nobody: at rel in the board, to target.
void PlantLink(const Scratch &s, const std::string &rel, const std::string &target) {
  fs::remove(s.root() / rel);
  fs::create_symlink(target, s.root() / rel);
  ASSERT_EQ(lchown(s.Path(rel).c_str(), NobodyUid(), NobodyGid()), 0);
}

// Tavrin's own folders made beforehand: they are made before the board's
// files are read, and a run that fails on those then changed nothing.
void MakeTavrinFolders(const Scratch &s) {
  fs::create_directories(s.root() / "c/DOORS/USERDATA");
  fs::create_directories(s.root() / "c/DOORS/DOWNLOAD");
}

struct stat Stat(const std::string &path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Links nobody planted at the names vanstow makes: they are removed, never
// followed, and the new files are plain files of nobody's.
TEST(HostileBoard, LinksPlantedWhereVanstowMakesFiles) {
  if (!CanRunAsRoot()) GTEST_SKIP() << "needs root and the user nobody";
  for (const char *name : {"DLPATH.$$$", "DLPATH.BAK", "dlpath.bak"}) {
    BoardTree b;
    RootFile root;
    GiveBoardToNobody(b.s);
    PlantLink(b.s, std::string("c/PCB/") + name, root.path);
    install::Outcome out = RunOn(b.Env());
    EXPECT_EQ(out.status, 0) << name << out.final_text;
    root.ExpectUntouched(name);
    EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew) << name;
    struct stat list = Stat(b.s.Path("c/PCB/DLPATH.LST"));
    EXPECT_TRUE(S_ISREG(list.st_mode)) << name;
    EXPECT_EQ(list.st_uid, NobodyUid()) << name;
    // The backup took whatever name answered to it, a plain file.
    std::string backup =
        fs::exists(fs::symlink_status(b.s.root() / "c/PCB/dlpath.bak")) ? "c/PCB/dlpath.bak" : "c/PCB/DLPATH.BAK";
    EXPECT_TRUE(S_ISREG(Stat(b.s.Path(backup)).st_mode)) << name;
    EXPECT_EQ(b.s.Read(backup), kDlpathLst) << name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(b.s.root() / "c/PCB/DLPATH.$$$"))) << name;
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + kRecord) << name;
  }
}

// A linked list (the operator's link, or the board user's link to its own
// file) whose DLPATH.BAK is a link nobody planted to a file of root's: the
// backup is made a plain copy, the file it named untouched.
TEST(HostileBoard, LinkedListWhoseBackupIsALink) {
  if (!CanRunAsRoot()) GTEST_SKIP() << "needs root and the user nobody";
  for (bool operators_link : {true, false}) {
    BoardTree b;
    RootFile root;
    b.s.Write("lists/real.lst", kDlpathLst);
    fs::remove(b.s.root() / "c/PCB/DLPATH.LST");
    fs::create_symlink(b.s.Path("lists/real.lst"), b.s.root() / "c/PCB/DLPATH.LST");
    GiveBoardToNobody(b.s);
    if (operators_link) {
      ASSERT_EQ(lchown(b.s.Path("c/PCB/DLPATH.LST").c_str(), 0, 0), 0);
    }
    PlantLink(b.s, "c/PCB/DLPATH.BAK", root.path);
    install::Outcome out = RunOn(b.Env());
    EXPECT_EQ(out.status, 0) << out.final_text;
    root.ExpectUntouched("backup link");
    EXPECT_TRUE(fs::is_symlink(b.s.root() / "c/PCB/DLPATH.LST"));
    EXPECT_EQ(b.s.Read("lists/real.lst"), kDlpathNew);
    EXPECT_EQ(Stat(b.s.Path("lists/real.lst")).st_uid, NobodyUid());
    EXPECT_TRUE(S_ISREG(Stat(b.s.Path("c/PCB/DLPATH.BAK")).st_mode));
    EXPECT_EQ(b.s.Read("c/PCB/DLPATH.BAK"), kDlpathLst);
  }
}

// Board files that are links nobody made to files of root's: refused before
// any change, naming the link, its owner and where it points.
TEST(HostileBoard, BoardFilesLinkedToFilesOfRoot) {
  if (!CanRunAsRoot()) GTEST_SKIP() << "needs root and the user nobody";
  struct Case {
    const char *rel;
    const char *path;  // as the board names it
  } cases[] = {
      {"c/PCB/DLPATH.LST", "C:\\PCB\\DLPATH.LST"},
      {"c/PCB/CMD.LST", "C:\\PCB\\CMD.LST"},
      {"c/PCB/CNAME.@@@", "C:\\PCB\\CNAME.@@@"},
      {"c/PCB/PCBOARD.DAT", "C:\\PCB\\PCBOARD.DAT"},
  };
  for (const auto &c : cases) {
    BoardTree b;
    RootFile root;
    // The file of root's holds what the board file held, so that only the
    // link's owner can stop the run.
    root.s.Write("secret", b.s.Read(c.rel));
    MakeTavrinFolders(b.s);
    GiveBoardToNobody(b.s);
    PlantLink(b.s, c.rel, root.path);
    install::InstallEnv env = b.Env();
    if (std::string(c.rel) == "c/PCB/PCBOARD.DAT") env.pcbdat = "C:\\PCB\\PCBOARD.DAT";
    const std::string before = root.s.Read("secret");
    install::Outcome out = RunOn(env);
    EXPECT_EQ(out.status, 1) << c.rel;
    EXPECT_EQ(out.final_text, Final(std::string("Error!  ") + c.path + " is reached through the symbolic link " +
                                    b.s.Path(c.rel) + ", which belongs to nobody and points to " + root.path +
                                    ": a link is followed only when it belongs to the user "
                                    "running vanstow or to "
                                    "the owner of the file it points to\r\n\n"))
        << c.rel;
    EXPECT_EQ(out.changes, "Nothing was changed.\r\n\n") << c.rel;
    EXPECT_EQ(root.s.Read("secret"), before) << c.rel;
    if (std::string(c.rel) != "c/PCB/DLPATH.LST") {
      EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathLst) << c.rel;
    }
    if (std::string(c.rel) != "c/PCB/CMD.LST") {
      EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst) << c.rel;
    }
    EXPECT_FALSE(b.s.Exists("c/PCB/DLPATH.BAK")) << c.rel;
  }
}

// The board user's link to its own file is followed, as the operator's is.
TEST(HostileBoard, TheBoardUsersLinkToItsOwnFileIsFollowed) {
  if (!CanRunAsRoot()) GTEST_SKIP() << "needs root and the user nobody";
  BoardTree b;
  b.s.Write("lists/cmd.lst", kCmdLst);
  PlantLink(b.s, "c/PCB/CMD.LST", b.s.Path("lists/cmd.lst"));
  GiveBoardToNobody(b.s);
  install::Outcome out = RunOn(b.Env());
  EXPECT_EQ(out.status, 0) << out.final_text;
  EXPECT_EQ(b.s.Read("lists/cmd.lst"), kCmdLst + kRecord);
  EXPECT_TRUE(fs::is_symlink(b.s.root() / "c/PCB/CMD.LST"));
}

// A conference file naming a list whose backup would be the list itself.
TEST(HostileBoard, AListNamedLikeItsBackup) {
  struct Case {
    const char *what;
    std::function<void(BoardTree &)> arrange;
    const char *list;
    const char *backup;
  } cases[] = {
      {"DLPATH.BAK",
       [](BoardTree &b) {
         b.s.Write("c/PCB/CNAME.@@@", ConferenceFile("C:\\PCB\\DLPATH.BAK"));
         b.s.Write("c/PCB/DLPATH.BAK", kDlpathLst);
       },
       "C:\\PCB\\DLPATH.BAK", "C:\\PCB\\DLPATH.BAK"},
      {"another letter case",
       [](BoardTree &b) {
         b.s.Write("c/PCB/CNAME.@@@", ConferenceFile("C:\\PCB\\dlpath.bak"));
         b.s.Write("c/PCB/dlpath.bak", kDlpathLst);
       },
       "C:\\PCB\\dlpath.bak", "C:\\PCB\\dlpath.BAK"},
      {"a hard link under the backup's name",
       [](BoardTree &b) { fs::create_hard_link(b.s.root() / "c/PCB/DLPATH.LST", b.s.root() / "c/PCB/DLPATH.BAK"); },
       "C:\\PCB\\DLPATH.LST", "C:\\PCB\\DLPATH.BAK"},
  };
  for (const auto &c : cases) {
    BoardTree b;
    c.arrange(b);
    MakeTavrinFolders(b.s);
    if (CanRunAsRoot()) GiveBoardToNobody(b.s);
    install::Outcome out = RunOn(b.Env());
    EXPECT_EQ(out.status, 1) << c.what;
    EXPECT_EQ(out.final_text,
              Final(std::string("Error!  The download path list ") + c.list + " would be replaced by its own backup " +
                    c.backup + ": name a list whose backup is another file\r\n\n"))
        << c.what;
    EXPECT_EQ(out.changes, "Nothing was changed.\r\n\n") << c.what;
    for (const auto &e : fs::directory_iterator(b.s.root() / "c/PCB")) {
      std::string name = e.path().filename().string();
      if (name == "DLPATH.BAK" || name == "dlpath.bak" || name == "DLPATH.LST") {
        EXPECT_EQ(b.s.Read("c/PCB/" + name), kDlpathLst) << c.what << " " << name;
      }
    }
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst) << c.what;
  }
}

// A FIFO, a device, or a file longer than any board file in place of each
// of the board's files: refused before any change, the run ends by itself
// (nothing waits for a writer of the FIFO), status 1.
TEST(HostileBoard, FifosDevicesAndHugeFilesForEachBoardFile) {
  struct File {
    const char *rel;
    const char *path;
  } files[] = {
      {"c/PCB/PCBOARD.DAT", "C:\\PCB\\PCBOARD.DAT"},
      {"c/PCB/CNAME.@@@", "C:\\PCB\\CNAME.@@@"},
      {"c/PCB/DLPATH.LST", "C:\\PCB\\DLPATH.LST"},
      {"c/PCB/CMD.LST", "C:\\PCB\\CMD.LST"},
  };
  enum Kind { kFifo, kDevice, kDeviceLink, kHuge };
  for (const auto &f : files) {
    for (Kind kind : {kFifo, kDevice, kDeviceLink, kHuge}) {
      if (kind == kDevice && geteuid() != 0) continue;
      BoardTree b;
      const std::string host = b.s.Path(f.rel);
      fs::remove(host);
      std::string what;
      switch (kind) {
        case kFifo:
          ASSERT_EQ(mkfifo(host.c_str(), 0644), 0);
          what = "a FIFO";
          break;
        case kDevice:
          ASSERT_EQ(mknod(host.c_str(), S_IFCHR | 0644, makedev(1, 5)),
                    0);  // like /dev/zero
          what = "a device";
          break;
        case kDeviceLink:
          fs::create_symlink("/dev/zero", host);
          what = "a device";
          break;
        case kHuge: {
          std::ofstream(host, std::ios::binary) << "x";
          fs::resize_file(host, (std::uintmax_t{16} << 20) + 1);
          break;
        }
      }
      MakeTavrinFolders(b.s);
      if (CanRunAsRoot()) GiveBoardToNobody(b.s);
      // The link to the device is the operator's: what it leads to refuses it.
      if (kind == kDeviceLink && geteuid() == 0) {
        ASSERT_EQ(lchown(host.c_str(), 0, 0), 0);
      }
      install::InstallEnv env = b.Env();
      env.pcbdat = "C:\\PCB\\PCBOARD.DAT";
      install::Outcome out = RunOn(env);
      EXPECT_EQ(out.status, 1) << f.rel << " " << kind;
      if (kind == kHuge)
        EXPECT_EQ(out.final_text, Final(std::string("Error!  ") + f.path + " is larger than any board file: " + host +
                                        " holds 16777217 bytes, more than 16 MiB\r\n\n"))
            << f.rel;
      else
        EXPECT_EQ(out.final_text, Final(std::string("Error!  ") + f.path + " is not an ordinary file: " + host +
                                        " is " + what + "\r\n\n"))
            << f.rel << " " << kind;
      EXPECT_EQ(out.changes, "Nothing was changed.\r\n\n") << f.rel << " " << kind;
      if (std::string(f.rel) != "c/PCB/DLPATH.LST") {
        EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathLst);
      }
      if (std::string(f.rel) != "c/PCB/CMD.LST") {
        EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst);
      }
      EXPECT_FALSE(b.s.Exists("c/PCB/DLPATH.BAK"));
    }
  }
}

// A linked list whose real folder cannot be written by the user running
// vanstow (the board's user, here nobody): refused before any change.
TEST(HostileBoard, LinkedListInAFolderThatCannotBeWritten) {
  if (!CanRunAsRoot()) GTEST_SKIP() << "needs root and the user nobody";
  BoardTree b;
  b.s.Write("lists/real.lst", kDlpathLst);
  fs::remove(b.s.root() / "c/PCB/DLPATH.LST");
  fs::create_symlink(b.s.Path("lists/real.lst"), b.s.root() / "c/PCB/DLPATH.LST");
  MakeTavrinFolders(b.s);
  GiveBoardToNobody(b.s);
  fs::permissions(b.s.root() / "lists", fs::perms(0555));
  // The run as nobody, in a child: what it tells comes back through a pipe.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (setgid(NobodyGid()) != 0 || setuid(NobodyUid()) != 0) _exit(90);
    install::Outcome out = RunOn(b.Env());
    std::string report = std::to_string(out.status) + "\n" + out.final_text + out.changes;
    if (write(fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(91);
    _exit(0);
  }
  close(fds[1]);
  std::string report;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(report, "1\n" +
                        Final("Error!  Could not write the folder of "
                              "C:\\PCB\\DLPATH.LST\r\n  tried " +
                              b.s.Path("lists") + ": Permission denied\r\n\n") +
                        "Nothing was changed.\r\n\n");
  EXPECT_EQ(b.s.Read("lists/real.lst"), kDlpathLst);
  EXPECT_FALSE(b.s.Exists("c/PCB/DLPATH.BAK"));
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst);
  fs::permissions(b.s.root() / "lists", fs::perms(0755));
}

// A screen whose key reads can run something first: the n-th read (from 1)
// calls act before the key is taken.
class ActingScreen final : public plat::TextScreen {
 public:
  ActingScreen(std::string keys, int at, std::function<void()> act) : inner_(keys), at_(at), act_(std::move(act)) {}
  void Present(const plat::Grid &grid, int col, int row, plat::CursorShape shape) override {
    inner_.Present(grid, col, row, shape);
  }
  int ReadKey() override {
    if (++reads_ == at_ && act_) act_();
    return inner_.ReadKey();
  }
  bool KeyWaiting() override { return inner_.KeyWaiting(); }
  void Bell() override { inner_.Bell(); }

 private:
  screen::MemoryScreen inner_;
  int at_;
  std::function<void()> act_;
  int reads_ = 0;
};

// Two installs at once.  Run A waits at the question whether to set up a
// command (its second key) while run B installs everything; A then answers
// yes, finds the record B added in what it reads under its hold, and adds
// nothing twice.
TEST(TwoInstalls, TheSecondFindsWhatTheFirstAddedAtItsQuestion) {
  BoardTree b;
  if (CanRunAsRoot()) GiveBoardToNobody(b.s);
  install::Outcome second{};
  ActingScreen screen("\r\r\rx", 2, [&] { second = RunOn(b.Env()); });
  screen::Console con(screen);
  install::Outcome first = install::RunInstaller(con, b.Env());
  EXPECT_EQ(second.status, 0) << second.final_text;
  EXPECT_EQ(second.final_text, Final("Installation complete\r\n\n"
                                     "Vanstow made the following change(s) to your PCBoard setup:\r\n"
                                     "  Command SPLIT added to C:\\PCB\\CMD.LST\r\n\r\n"));
  EXPECT_EQ(first.status, 0) << first.final_text;
  EXPECT_EQ(first.final_text, Final("Installation complete\r\n\n"
                                    "Vanstow made the following change(s) to your PCBoard setup:\r\n"
                                    "  C:\\DOORS\\DOWNLOAD\\ added to C:\\PCB\\DLPATH.LST\r\n\r\n"
                                    "Another run added these meanwhile; Vanstow did not add them "
                                    "again:\r\n"
                                    "  A command that runs C:\\DOORS\\TAVRIN.PPE in "
                                    "C:\\PCB\\CMD.LST\r\n\r\n"));
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + kRecord);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
}

// The download list: run B installs between run A's check of the board and
// A's change of the list; A finds the entry in what it reads under its hold.
TEST(TwoInstalls, TheSecondFindsTheEntryTheFirstAddedAfterItsCheck) {
  BoardTree b;
  if (CanRunAsRoot()) GiveBoardToNobody(b.s);
  install::InstallEnv env = b.Env();
  install::InstallState st;
  install::SetInstallPaths(env, st);
  st.pcboard_dat = "C:\\PCB\\PCBOARD.DAT";
  ASSERT_FALSE(install::ReadPcboardDatFile(env.drives, st));
  ASSERT_FALSE(install::ReadConferenceFile(env.drives, st));
  ASSERT_FALSE(install::CheckBoardFiles(env.drives, st));
  EXPECT_TRUE(st.download_missing);

  install::Outcome other = RunOn(env);
  ASSERT_EQ(other.status, 0) << other.final_text;

  ASSERT_FALSE(install::UpdateDownloadList(env.drives, st));
  EXPECT_FALSE(st.download_added);
  EXPECT_TRUE(st.download_found_later);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
  EXPECT_EQ(install::FoundLater(st),
            "Another run added these meanwhile; Vanstow did not add them again:\r\n"
            "  C:\\DOORS\\DOWNLOAD\\ in C:\\PCB\\DLPATH.LST\r\n\r\n");
}

// Run B starts while run A is replacing the list (held before its first
// rename, A holding the list deny-write): B is refused there,
// having changed nothing, and A completes; the list has the entry once.
install::InstallEnv *g_env = nullptr;
install::Outcome *g_inner = nullptr;
bool g_ran = false;
void RunTheOtherAtCreate(plat::Change what) {
  if (what != plat::Change::Rename || g_ran) return;
  g_ran = true;
  plat::SetChangeHook(nullptr);
  *g_inner = RunOn(*g_env);
}

TEST(TwoInstalls, TheSecondIsRefusedWhileTheFirstReplacesTheList) {
  BoardTree b;
  if (CanRunAsRoot()) GiveBoardToNobody(b.s);
  install::InstallEnv env = b.Env();
  install::Outcome inner{};
  g_env = &env;
  g_inner = &inner;
  g_ran = false;
  // The folders exist already, so the first rename is the list's.
  MakeTavrinFolders(b.s);
  screen::MemoryScreen screen("\r\r\rx");
  screen::Console con(screen);
  plat::SetChangeHook(RunTheOtherAtCreate);
  install::Outcome outer = install::RunInstaller(con, env);
  plat::SetChangeHook(nullptr);
  ASSERT_TRUE(g_ran);
  EXPECT_EQ(inner.status, 1);
  EXPECT_EQ(inner.final_text, Final("Error!  Could not open C:\\PCB\\DLPATH.LST\r\n  tried " +
                                    b.s.Path("c/PCB/DLPATH.LST") + ": Permission denied\r\n\n"));
  EXPECT_EQ(inner.changes, "Nothing was changed.\r\n\n");
  EXPECT_EQ(outer.status, 0) << outer.final_text;
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.BAK"), kDlpathLst);
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + kRecord);
}

// The real program in two terminals at once, on a board of nobody's: both
// runs wait at the question whether to set up a command; the first answers
// and adds the record, then the second answers, finds the record under its
// hold and adds nothing.  A third terminal runs on a board whose CMD.LST is
// a FIFO: that run ends by itself, status 1.
std::vector<std::string> ScreenLines(const std::string& screen) {
  std::vector<std::string> lines;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines of the final text, from the banner to the shell's status line.
std::vector<std::string> FinalLines(const std::string& screen) {
  std::vector<std::string> out;
  bool in = false;
  for (const auto& line : ScreenLines(screen)) {
    in = in || line == "Tavrin Install 1.10";
    if (!in) continue;
    out.push_back(line);
    if (line.rfind("[status ", 0) == 0) break;
  }
  return out;
}

TEST(TwoInstalls, TwoTerminalsAtOnce) {
  if (!support::HaveTmux()) GTEST_SKIP() << "tmux is not installed: the runs in real terminals are skipped";
  BoardTree b;
  fs::copy_file(VANSTOW_PROGRAM, b.s.root() / "c/DOORS/vanstow", fs::copy_options::overwrite_existing);
  BoardTree fifo;
  fs::copy_file(VANSTOW_PROGRAM, fifo.s.root() / "c/DOORS/vanstow", fs::copy_options::overwrite_existing);
  fs::remove(fifo.s.root() / "c/PCB/CMD.LST");
  ASSERT_EQ(mkfifo(fifo.s.Path("c/PCB/CMD.LST").c_str(), 0644), 0);
  if (CanRunAsRoot()) {
    GiveBoardToNobody(b.s);
    GiveBoardToNobody(fifo.s);
  }
  auto command = [](const BoardTree& board) {
    return "cd " + board.s.Path("work") + " && DOSDRIVES=C=" + board.s.Path("c") + " PATH=" + board.s.Path("bin") +
           ":/usr/bin:/bin " + board.s.Path("c/DOORS/vanstow") + "; echo \"[status $?]\"; sleep 3600";
  };
  support::Tmux tmux(b.s.Path("tmux.sock"));
  for (const char* run : {"first", "second"}) {
    tmux.Start(run, command(b), 80, 25);
    tmux.WaitFor(run, "Path/filename to a valid PCBOARD.DAT");
    tmux.Keys(run, "Enter");
    tmux.WaitFor(run, "Do you want Vanstow to setup a command?");
  }
  for (const char* run : {"first", "second"}) {
    tmux.Keys(run, "Enter");
    tmux.WaitFor(run, "What command would you like to run Tavrin?");
    tmux.Keys(run, "Enter");
    tmux.WaitFor(run, "Press <any key> to exit");
    tmux.Keys(run, "x");
  }
  EXPECT_EQ(FinalLines(tmux.WaitFor("first", "[status ")),
            (std::vector<std::string>{"Tavrin Install 1.10", "Installation complete", "",
                                      "Vanstow made the following change(s) to your PCBoard setup:",
                                      "  Command SPLIT added to C:\\PCB\\CMD.LST",
                                      "  C:\\DOORS\\DOWNLOAD\\ added to C:\\PCB\\DLPATH.LST", "", "[status 0]"}));
  EXPECT_EQ(FinalLines(tmux.WaitFor("second", "[status ")),
            (std::vector<std::string>{"Tavrin Install 1.10", "Installation complete", "",
                                      "Another run added these meanwhile; Vanstow did not add them again:",
                                      "  A command that runs C:\\DOORS\\TAVRIN.PPE in C:\\PCB\\CMD.LST", "",
                                      "[status 0]"}));
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + kRecord);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);

  tmux.Start("fifo", command(fifo), 80, 25);
  tmux.WaitFor("fifo", "Path/filename to a valid PCBOARD.DAT");
  tmux.Keys("fifo", "Enter");
  auto lines = FinalLines(tmux.WaitFor("fifo", "[status "));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "[status 1]");
  EXPECT_NE(tmux.Capture("fifo").find("is not an ordinary file:"), std::string::npos);
  EXPECT_EQ(fifo.s.Read("c/PCB/DLPATH.LST"), kDlpathLst);
}

}  // namespace
