// vanstow --yes and --remove without a terminal: the real program run over
// scratch boards (DOS form through DOSDRIVES, relative paths, host form),
// its plain lines and final text read back, the board's files compared
// byte for byte.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "board_tree.h"
#include "install/run.h"
#include "screen/console.h"
#include "screen/memory_screen.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using support::RunResult;
using testing_install::BoardTree;
using testing_install::kCmdLst;
using testing_install::CommandRecord;
using testing_install::ConferenceFile;
using testing_install::kDlpathLst;
using testing_install::kDlpathNew;
using testing_install::PcboardDat;
using testing_install::Scratch;
using testing_install::kSetupDlpath;
using testing_install::SetupBoard;

// A board for a scripted run: the scratch tree, where the program lies and
// where it is started (both below the root), the environment it is given,
// and where its two lists lie.
struct Scripted {
  const Scratch& s;
  std::string program;  // e.g. "c/DOORS/vanstow"
  std::string cwd;
  std::vector<std::string> vars;
  std::string dlpath, cmdlst;  // below the root

  // The real vanstow, copied to the program's place, run with only vars
  // in its environment.
  RunResult Run(const std::vector<std::string>& args) const {
    fs::copy_file(VANSTOW_PROGRAM, s.root() / program, fs::copy_options::overwrite_existing);
    std::vector<std::string> argv = {"env", "-i"};
    argv.insert(argv.end(), vars.begin(), vars.end());
    argv.push_back(s.Path(program));
    argv.insert(argv.end(), args.begin(), args.end());
    return support::RunIn(s.Path(cwd), argv);
  }
};

Scripted DosBoard(const BoardTree& b) {
  return {b.s, "c/DOORS/vanstow", "work", {"DOSDRIVES=C=" + b.s.Path("c"), "PATH=" + b.s.Path("bin")},
          "c/PCB/DLPATH.LST", "c/PCB/CMD.LST"};
}

Scripted SetupBoardRun(const SetupBoard& b) {
  return {b.s, "c/pcb/tavrin/vanstow", "c/pcb/tavrin",
          {"DOSDRIVES=C=" + b.s.Path("c"), "PATH=" + b.s.Path("bin"), "PCBDAT=C:\\PCB\\PCBOARD.DAT"},
          "c/pcb/gen/dlpath.lst", "c/pcb/gen/cmd.lst"};
}

// A board that names its files by host paths, without DOSDRIVES.
struct HostBoard {
  Scratch s;
  std::string list_before;
  HostBoard() {
    s.Write("pcb/PCBOARD.DAT", PcboardDat(s.Path("pcb/CNAME"), s.Path("pcb/CMD.LST")));
    s.Write("pcb/CNAME.@@@", ConferenceFile(s.Path("pcb/DLPATH.LST")));
    list_before = s.Path("pcb/UPLOAD") + "/\r\n%" + s.Path("pcb/MORE.LST") + "\r\n";
    s.Write("pcb/DLPATH.LST", list_before);
    s.Write("pcb/CMD.LST", kCmdLst);
    for (const char* name : {"TAVRIN.EXE", "vanstow", "TAVRIN.PPE", "mendrix", "peekrow"})
      s.Write(std::string("doors/") + name, "");
    s.Write("bin/PKZIP.EXE", "");
  }
  Scripted Run() const {
    return {s, "doors/vanstow", "doors", {"PATH=" + s.Path("bin"), "PCBDAT=" + s.Path("pcb/PCBOARD.DAT")},
            "pcb/DLPATH.LST", "pcb/CMD.LST"};
  }
};

// The lines of an installation over a board without the command, up to the
// final text.
// note: what the first step says it used beside its mark (the node folder).
std::string InstallLines(const std::string& pcboard_dat, const std::string& answer = "Y",
                         const std::string& name = "SPLIT", const std::string& note = "") {
  std::string out = "Scanning your system....\n"
                    "Path/filename to a valid PCBOARD.DAT : " + pcboard_dat + "\n"
                    "Checking PCBOARD.DAT          OK" + (note.empty() ? "" : "  " + note) + "\n"
                    "Checking CNAME.@@@            OK\n"
                    "Checking DLPATH.LST           OK\n"
                    "Checking CMD.LST              No command runs Tavrin!\n"
                    "Do you want Vanstow to setup a command?  " + answer + "\n";
  if (answer == "Y") out += "What command would you like to run Tavrin?  " + name + "\n";
  return out + "Checking CMD.LST              OK\n";
}

// The same installation on the screen and with --yes, each on a board of
// its own: the same changes, byte for byte, and the same final text after
// the plain lines.
TEST(Scripted, InstallMakesTheChangesOfTheScreenRun) {
  BoardTree screen_board, script_board;
  screen::MemoryScreen keys("\r\r\rx");
  screen::Console con(keys);
  install::Outcome on_screen = install::RunInstaller(con, screen_board.Env());
  ASSERT_EQ(on_screen.status, 0);

  RunResult r = DosBoard(script_board).Run({"--yes"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, InstallLines("C:\\PCB\\PCBOARD.DAT") +
                       "\n"
                       "Tavrin Install 1.10\n"
                       "Installation complete\n"
                       "\n"
                       "Vanstow made the following change(s) to your PCBoard setup:\n"
                       "  Command SPLIT added to C:\\PCB\\CMD.LST\n"
                       "  C:\\DOORS\\DOWNLOAD\\ added to C:\\PCB\\DLPATH.LST\n"
                       "\n");
  for (const char* file : {"c/PCB/DLPATH.LST", "c/PCB/DLPATH.BAK", "c/PCB/CMD.LST"})
    EXPECT_EQ(script_board.s.Read(file), screen_board.s.Read(file)) << file;
  EXPECT_EQ(script_board.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
  for (const char* folder : {"c/DOORS/USERDATA", "c/DOORS/DOWNLOAD"})
    EXPECT_TRUE(fs::is_directory(script_board.s.root() / folder)) << folder;

  // Again: nothing to do, nothing asked, nothing changed.
  RunResult again = DosBoard(script_board).Run({"-y"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "Scanning your system....\n"
                       "Path/filename to a valid PCBOARD.DAT : C:\\PCB\\PCBOARD.DAT\n"
                       "Checking PCBOARD.DAT          OK\n"
                       "Checking CNAME.@@@            OK\n"
                       "Checking DLPATH.LST           OK\n"
                       "Checking CMD.LST              OK\n"
                       "\nTavrin Install 1.10\nInstallation complete\n\n");
  EXPECT_EQ(script_board.s.Read("c/PCB/CMD.LST"), screen_board.s.Read("c/PCB/CMD.LST"));
  EXPECT_EQ(script_board.s.Read("c/PCB/DLPATH.BAK"), kDlpathLst);
}

// PCBOARD.DAT from the operand, from PCBDAT, or found; the command under
// its default name, a name of the operator's, or none; boards in DOS form,
// with relative paths, and in host form.
TEST(Scripted, BoardsAndCommands) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string answer, name;
  };
  const Case cases[] = {
      {"default command", {"--yes"}, "Y", "SPLIT"},
      {"--command=", {"-y", "--command=get"}, "Y", "GET"},
      {"--command NAME", {"--command", "Tav", "-y"}, "Y", "TAV"},
      {"--no-command", {"--no-command", "--yes"}, "N", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      SCOPED_TRACE("DOS form through DOSDRIVES, found on drive C");
      BoardTree b;
      RunResult r = DosBoard(b).Run(c.args);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      const std::string lines = InstallLines("C:\\PCB\\PCBOARD.DAT", c.answer, c.name);
      EXPECT_EQ(r.out.substr(0, lines.size()), lines);
      EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
      EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"),
                kCmdLst + (c.name.empty() ? "" : CommandRecord(c.name, "C:\\DOORS\\TAVRIN.PPE")));
      const std::string command_line = "  Command " + c.name + " added to C:\\PCB\\CMD.LST\n";
      EXPECT_EQ(r.out.find(command_line) != std::string::npos, !c.name.empty()) << r.out;
    }
    {
      SCOPED_TRACE("relative paths, PCBOARD.DAT from a relative operand over PCBDAT");
      SetupBoard b;
      Scripted run = SetupBoardRun(b);
      run.vars.back() = "PCBDAT=C:\\NOWHERE\\PCBOARD.DAT";
      std::vector<std::string> args = c.args;
      args.push_back("..\\pcboard.dat");
      RunResult r = run.Run(args);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      const std::string lines = InstallLines("..\\pcboard.dat", c.answer, c.name, "node folder C:\\PCB\\NODE1");
      EXPECT_EQ(r.out.substr(0, lines.size()), lines);
      EXPECT_EQ(b.s.Read("c/pcb/gen/dlpath.lst"),
                "C:\\PCB\\UPLOAD\\\r\nC:\\PCB\\TAVRIN\\DOWNLOAD\\\r\n%C:\\PCB\\INDEX\\CONF0.IDX\r\n");
      EXPECT_EQ(b.s.Read("c/pcb/gen/cmd.lst"),
                kCmdLst + (c.name.empty() ? "" : CommandRecord(c.name, "C:\\PCB\\TAVRIN\\TAVRIN.PPE")));
    }
    {
      SCOPED_TRACE("host form, PCBDAT");
      HostBoard b;
      RunResult r = b.Run().Run(c.args);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      const std::string lines = InstallLines(b.s.Path("pcb/PCBOARD.DAT"), c.answer, c.name);
      EXPECT_EQ(r.out.substr(0, lines.size()), lines);
      EXPECT_EQ(b.s.Read("pcb/DLPATH.LST"), b.s.Path("pcb/UPLOAD") + "/\r\n" + b.s.Path("doors/DOWNLOAD") + "/\r\n%" +
                                                b.s.Path("pcb/MORE.LST") + "\r\n");
      EXPECT_EQ(b.s.Read("pcb/CMD.LST"),
                kCmdLst + (c.name.empty() ? "" : CommandRecord(c.name, b.s.Path("doors/TAVRIN.PPE"))));
    }
  }
}

// What stops a scripted installation: the same errors and status as on the
// screen, the step that failed said, and what had been changed before it.
TEST(Scripted, Failures) {
  struct Case {
    const char* what;
    void (*arrange)(BoardTree&, Scripted&);
    std::vector<std::string> args;
    std::string tail;  // the output from the last step line on
  };
  const Case cases[] = {
      {"nothing found", [](BoardTree&, Scripted& run) { run.vars = {}; }, {"--yes"},
       "Scanning your system....\n"
       "\nTavrin Install 1.10\nError!  PCBOARD.DAT not found: name it as the operand or in PCBDAT\n\n"
       "Nothing was changed.\n\n"},
      {"an operand that names nothing", [](BoardTree&, Scripted&) {}, {"--yes", "C:\\PCB\\NONE.DAT"},
       "Scanning your system....\n"
       "\nTavrin Install 1.10\nError!  PCBOARD.DAT not found at C:\\PCB\\NONE.DAT\n"
       "  tried $ROOT/c/PCB/NONE.DAT: No such file or directory\n\nNothing was changed.\n\n"},
      {"no PKZIP.EXE", [](BoardTree& b, Scripted&) { fs::remove(b.s.root() / "bin/PKZIP.EXE"); }, {"-y"},
       "Path/filename to a valid PCBOARD.DAT : C:\\PCB\\PCBOARD.DAT\n"
       "\nTavrin Install 1.10\nError!  Please put PKZIP.EXE in your path and rerun INSTALL\n"
       "  looked in $ROOT/work\n  looked in $ROOT/bin\n\n"
       "Nothing was changed.\n\n"},
      {"a command list of a broken record",
       [](BoardTree& b, Scripted&) { b.s.Write("c/PCB/CMD.LST", kCmdLst + "xx"); }, {"-y", "--no-command"},
       "Checking CNAME.@@@            OK\n"
       "Checking DLPATH.LST           failed\n"
       "\nTavrin Install 1.10\n"
       "Error!  C:\\PCB\\CMD.LST is not a whole number of 64-byte records; nothing was added\n\n"
       "Nothing was changed.\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardTree b;
    Scripted run = DosBoard(b);
    c.arrange(b, run);
    const std::string cmd_before = b.s.Read("c/PCB/CMD.LST");
    RunResult r = run.Run(c.args);
    EXPECT_EQ(r.status, 1);
    std::string tail = c.tail;
    for (auto at = tail.find("$ROOT"); at != std::string::npos; at = tail.find("$ROOT"))
      tail.replace(at, 5, b.s.root().string());
    ASSERT_GE(r.out.size(), tail.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
    EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathLst);
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), cmd_before);
    EXPECT_FALSE(b.s.Exists("c/PCB/DLPATH.BAK"));
  }
}

// Install, then remove: both lists as they were, byte for byte, the old
// ones kept as .BAK, the empty folders gone; a second removal finds nothing
// and changes nothing.  On each kind of board.
TEST(Scripted, RemoveGivesTheBoardBack) {
  auto round_trip = [](const Scripted& run, const std::string& dl_before, const std::string& cmd_before,
                       const std::string& folder, std::string& out) {
    const Scratch& s = run.s;
    RunResult install = run.Run({"--yes"});
    ASSERT_EQ(install.status, 0) << install.out;
    const std::string dl_installed = s.Read(run.dlpath), cmd_installed = s.Read(run.cmdlst);
    ASSERT_NE(dl_installed, dl_before);
    ASSERT_NE(cmd_installed, cmd_before);

    RunResult removal = run.Run({"--remove", "--yes"});
    EXPECT_EQ(removal.status, 0) << removal.out << removal.err;
    EXPECT_EQ(removal.err, "");
    EXPECT_EQ(s.Read(run.dlpath), dl_before);
    EXPECT_EQ(s.Read(run.cmdlst), cmd_before);
    // The backup takes the name the board gives the list (in capitals in
    // every board here), whatever the list's spelling on the host.
    auto backup = [](const std::string& list) {
      auto slash = list.rfind('/');
      std::string name = list.substr(slash + 1, list.size() - slash - 5);
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return list.substr(0, slash + 1) + name + ".BAK";
    };
    const std::string dl_bak = backup(run.dlpath), cmd_bak = backup(run.cmdlst);
    EXPECT_EQ(s.Read(dl_bak), dl_installed);
    EXPECT_EQ(s.Read(cmd_bak), cmd_installed);
    EXPECT_FALSE(s.Exists(folder + "/USERDATA"));
    EXPECT_FALSE(s.Exists(folder + "/DOWNLOAD"));
    EXPECT_TRUE(s.Exists(folder + "/TAVRIN.PPE"));

    RunResult again = run.Run({"-y", "--remove"});
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find("\nRemoval complete\n\nNothing was changed: the board holds nothing that an "
                             "installation from "),
              std::string::npos)
        << again.out;
    EXPECT_EQ(again.out.find("Remove Tavrin"), std::string::npos) << again.out;
    EXPECT_EQ(s.Read(run.dlpath), dl_before);
    EXPECT_EQ(s.Read(run.cmdlst), cmd_before);
    EXPECT_EQ(s.Read(dl_bak), dl_installed);
    EXPECT_EQ(s.Read(cmd_bak), cmd_installed);
    out = removal.out;
  };
  {
    SCOPED_TRACE("DOS form");
    BoardTree b;
    std::string out;
    round_trip(DosBoard(b), kDlpathLst, kCmdLst, "c/DOORS", out);
    EXPECT_EQ(out, "Scanning your system....\n"
                   "Path/filename to a valid PCBOARD.DAT : C:\\PCB\\PCBOARD.DAT\n"
                   "Checking PCBOARD.DAT          OK\n"
                   "Checking CNAME.@@@            OK\n"
                   "Checking DLPATH.LST           OK\n"
                   "Checking CMD.LST              OK\n"
                   "  C:\\DOORS\\DOWNLOAD\\ in C:\\PCB\\DLPATH.LST\n"
                   "  Command SPLIT in C:\\PCB\\CMD.LST\n"
                   "  Folder C:\\DOORS\\USERDATA, empty\n"
                   "  Folder C:\\DOORS\\DOWNLOAD, empty\n"
                   "Remove Tavrin from this board? (Y/N)  Y\n"
                   "\n"
                   "Tavrin Install 1.10\n"
                   "Removal complete\n"
                   "\n"
                   "Vanstow made the following change(s) to your PCBoard setup:\n"
                   "  C:\\DOORS\\DOWNLOAD\\ removed from C:\\PCB\\DLPATH.LST\n"
                   "  The old list is kept as C:\\PCB\\DLPATH.BAK\n"
                   "  Command SPLIT removed from C:\\PCB\\CMD.LST\n"
                   "  The old list is kept as C:\\PCB\\CMD.BAK\n"
                   "  Folder C:\\DOORS\\USERDATA removed\n"
                   "  Folder C:\\DOORS\\DOWNLOAD removed\n"
                   "\n");
  }
  {
    SCOPED_TRACE("relative paths");
    SetupBoard b;
    std::string out;
    round_trip(SetupBoardRun(b), kSetupDlpath, kCmdLst, "c/pcb/tavrin", out);
  }
  {
    SCOPED_TRACE("host form");
    HostBoard b;
    std::string out;
    round_trip(b.Run(), b.list_before, kCmdLst, "doors", out);
  }
}

// A DOWNLOAD folder that holds something stays, and the run says so; it
// still counts as done (status 0), also when it is all that is left.
TEST(Scripted, RemovalKeepsAFolderThatHoldsSomething) {
  BoardTree b;
  Scripted run = DosBoard(b);
  ASSERT_EQ(run.Run({"--yes"}).status, 0);
  b.s.Write("c/DOORS/DOWNLOAD/BIG.ZIP", "a file being offered");

  RunResult r = run.Run({"--yes", "--remove"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("  Folder C:\\DOORS\\DOWNLOAD, not empty: it is kept\n"), std::string::npos) << r.out;
  const std::string kept = "Folder C:\\DOORS\\DOWNLOAD is kept: it is not empty\n\n";
  EXPECT_EQ(r.out.substr(r.out.size() - kept.size()), kept) << r.out;
  EXPECT_EQ(r.out.find("Folder C:\\DOORS\\DOWNLOAD removed"), std::string::npos) << r.out;
  EXPECT_EQ(b.s.Read("c/DOORS/DOWNLOAD/BIG.ZIP"), "a file being offered");
  EXPECT_FALSE(b.s.Exists("c/DOORS/USERDATA"));
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathLst);
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst);

  RunResult again = run.Run({"--yes", "--remove"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out.substr(again.out.size() - kept.size()), kept) << again.out;
  EXPECT_NE(again.out.find("Nothing was changed"), std::string::npos) << again.out;
  EXPECT_TRUE(b.s.Exists("c/DOORS/DOWNLOAD/BIG.ZIP"));
}

// Every record that runs this folder's TAVRIN.PPE goes, however it names
// it; a record for another folder's stays, and so does everything else of
// the list, in its order.  A list without the entry is not rewritten.
TEST(Scripted, RemovalTakesEveryRecordOfThisFolderOnly) {
  BoardTree b;
  const std::string other = CommandRecord("ELSE", "C:\\ELSEWHERE\\TAVRIN.PPE");
  const std::string end = CommandRecord("BYE", "C:\\PCB\\BYE.PPE");
  b.s.Write("c/PCB/CMD.LST", kCmdLst + CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN.PPE") + other +
                                 CommandRecord("GET", "\\doors\\tavrin.ppe") + end);
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(b.s.root() / "c/PCB/CMD.LST", mode);
  RunResult r = DosBoard(b).Run({"--remove", "--yes"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + other + end);
  EXPECT_EQ(fs::status(b.s.root() / "c/PCB/CMD.LST").permissions(), mode);
  EXPECT_NE(r.out.find("  Command SPLIT removed from C:\\PCB\\CMD.LST\n"
                       "  Command GET removed from C:\\PCB\\CMD.LST\n"
                       "  The old list is kept as C:\\PCB\\CMD.BAK\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathLst);
  EXPECT_FALSE(b.s.Exists("c/PCB/DLPATH.BAK"));
}

// Every check comes before the first change: a command list that cannot be
// rewritten leaves the download list, the folders and itself as they were.
TEST(Scripted, RemovalThatCannotFinishChangesNothing) {
  BoardTree b;
  Scripted run = DosBoard(b);
  ASSERT_EQ(run.Run({"--yes"}).status, 0);
  const std::string cmd_broken = b.s.Read("c/PCB/CMD.LST") + "xx";
  b.s.Write("c/PCB/CMD.LST", cmd_broken);
  RunResult r = run.Run({"--yes", "--remove"});
  EXPECT_EQ(r.status, 1);
  const std::string tail = "Checking CMD.LST              failed\n\nTavrin Install 1.10\n"
                           "Error!  C:\\PCB\\CMD.LST is not a whole number of 64-byte records; nothing was changed\n\n"
                           "Nothing was changed.\n\n";
  ASSERT_GE(r.out.size(), tail.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.BAK"), kDlpathLst);
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), cmd_broken);
  EXPECT_TRUE(fs::is_directory(b.s.root() / "c/DOORS/USERDATA"));
}

}  // namespace
