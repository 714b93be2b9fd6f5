// The installer's run on an in-memory screen with scripted keys, over
// scratch boards.
#include "install/run.h"

#include <gtest/gtest.h>

#include <vector>

#include "board_tree.h"
#include "install/cmdlist.h"
#include "screen/console.h"
#include "screen/memory_screen.h"
#include "support/golden_screen.h"

namespace {

using testing_install::BoardTree;
using testing_install::kCmdLst;
using testing_install::CommandRecord;
using testing_install::kDlpathLst;
using testing_install::kDlpathNew;

constexpr int ENTER = 13, ESC = 27;

// Keys that type text.
std::vector<int> Typed(const std::string& text) { return std::vector<int>(text.begin(), text.end()); }

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A script of key bytes for the memory screen.
std::string Script(const std::vector<int>& keys) {
  std::string bytes;
  for (int k : keys) bytes += static_cast<char>(k);
  return bytes;
}

// The screen at a key read (or as the run left it) against its golden file
// in tests/install/screens/.
testing::AssertionResult Shows(const plat::Grid& grid, const std::string& golden) {
  return testing_screen::MatchesGolden(grid, std::string(INSTALL_GOLDEN_DIR) + "/" + golden);
}

// A run on the memory screen: keys from a script, Esc once it is used up.
struct Session {
  screen::MemoryScreen screen;
  screen::Console con;
  install::Outcome outcome;
  Session(const install::InstallEnv& env, const std::vector<int>& keys) : screen(Script(keys)), con(screen) {
    outcome = install::RunInstaller(con, env);
  }
};

std::string Final(const std::string& message) { return "\nTavrin Install 1.10\r\n" + message; }

const std::string kSummaryBoth = Final(
    "Installation complete\r\n\n"
    "Vanstow made the following change(s) to your PCBoard setup:\r\n"
    "  Command SPLIT added to C:\\PCB\\CMD.LST\r\n"
    "  C:\\DOORS\\DOWNLOAD\\ added to C:\\PCB\\DLPATH.LST\r\n"
    "\r\n");

TEST(Run, FreshInstallThenASecondRunThatChangesNothing) {
  BoardTree b;
  b.s.Write("c/DOORS/userdata", "a plain file of that name counts as present");
  // Prompt: Enter on the drive scan's candidate; Y; SPLIT; a key to leave.
  Session first(b.Env(), {ENTER, ENTER, ENTER, 'x'});
  EXPECT_EQ(first.outcome.status, 0);
  EXPECT_EQ(first.outcome.final_text, kSummaryBoth);
  EXPECT_EQ(first.screen.keys_left(), 0u);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.BAK"), kDlpathLst);
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN.PPE"));
  EXPECT_TRUE(std::filesystem::is_directory(b.s.root() / "c/DOORS/DOWNLOAD"));
  EXPECT_TRUE(std::filesystem::is_regular_file(b.s.root() / "c/DOORS/userdata"));
  EXPECT_FALSE(b.s.Exists("c/DOORS/USERDATA"));

  // The screens along the way, and what is left on the screen: the final
  // text, light grey on black.
  ASSERT_EQ(first.screen.screens().size(), 4u);
  EXPECT_TRUE(Shows(first.screen.screens()[0], "fresh_1_prompt.golden"));
  EXPECT_TRUE(Shows(first.screen.screens()[1], "fresh_2_checked.golden"));
  EXPECT_TRUE(Shows(first.screen.screens()[2], "fresh_3_command_name.golden"));
  EXPECT_TRUE(Shows(first.screen.screens()[3], "fresh_4_success.golden"));
  EXPECT_TRUE(Shows(first.con.grid(), "fresh_5_final_text.golden"));

  // A second run finds both and changes nothing.
  Session second(b.Env(), {ENTER, 'x'});
  EXPECT_EQ(second.outcome.status, 0);
  EXPECT_EQ(second.outcome.final_text, Final("Installation complete\r\n\n"));
  EXPECT_EQ(second.screen.keys_left(), 0u);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew);
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.BAK"), kDlpathLst);
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN.PPE"));
  ASSERT_EQ(second.screen.screens().size(), 2u);
  EXPECT_TRUE(Shows(second.screen.screens()[1], "second_run_checked.golden"));
}

TEST(Run, WrongPathAtThePromptThenARightOne) {
  BoardTree b;
  auto env = b.Env();
  env.pcbdat = "C:\\NOWHERE\\PCBOARD.DAT";  // taken without a test
  // The right path typed in other letter case, resolved through DOSDRIVES.
  Session run(env, std::vector<int>{ENTER} + Typed("c:\\pcb\\Pcboard.Dat") + std::vector<int>{ENTER, 'n', ENTER, 'x'});
  EXPECT_EQ(run.outcome.status, 0);
  // The path again in light grey (later passes are), with the note; once
  // the path exists the note is wiped before the steps are written.
  ASSERT_GT(run.screen.screens().size(), 1u + 18 + 1);
  EXPECT_TRUE(Shows(run.screen.screens()[1], "wrong_path_not_found.golden"));
  EXPECT_TRUE(Shows(run.screen.screens()[1 + 18 + 1], "wrong_path_then_found.golden"));
  EXPECT_TRUE(Shows(run.screen.screens().back(), "wrong_path_answered_no.golden"));
  // Answered no: only the download line in the summary, the command list
  // as it was, the question and answer left on row 13.
  EXPECT_EQ(run.outcome.final_text, Final("Installation complete\r\n\n"
                                          "Vanstow made the following change(s) to your PCBoard setup:\r\n"
                                          "  C:\\DOORS\\DOWNLOAD\\ added to C:\\PCB\\DLPATH.LST\r\n\r\n"));
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst);
}

// A candidate longer than the 60-column field is not offered in it: the
// field starts empty.  A typed path of the field's full width is held whole.
TEST(Run, CandidateLongerThanTheField) {
  BoardTree b;
  b.s.Write("c/" + std::string(49, 'P') + "/PCBOARD", "a file at a path of 60 characters");
  auto env = b.Env();
  env.pcbdat = "C:\\" + std::string(70, 'X');
  std::string typed = "c:\\" + std::string(49, 'p') + "\\pcboard";
  ASSERT_EQ(typed.size(), 60u);
  Session run(env, Typed(typed) + std::vector<int>{ENTER, ESC});
  EXPECT_TRUE(Shows(run.screen.screens().front(), "long_candidate_empty_field.golden"));
  EXPECT_TRUE(Shows(run.screen.screens().back(), "long_candidate_typed.golden"));
  // The typed path exists (through DOSDRIVES, regardless of case), so the
  // run goes on to read it.
  EXPECT_EQ(run.screen.keys_left(), 1u) << "all but the Esc";
  EXPECT_EQ(run.outcome.final_text, Final("Error!  " + typed + " has fewer than 232 lines\r\n\n"));
}

TEST(Run, Answers) {
  const std::vector<int> DEL = {0, 83};
  auto dels = [&](int n) {
    std::vector<int> keys;
    for (int i = 0; i < n; ++i) keys = keys + DEL;
    return keys;
  };
  struct Case {
    const char* what;
    std::vector<int> keys;  // after the Enter at the PCBOARD.DAT prompt
    int status;
    std::string appended;  // the record added to CMD.LST, or ""
  };
  const Case cases[] = {
      {"Y", {'Y', ENTER, ENTER, 'x'}, 0, CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN.PPE")},
      {"y and a name of 8 in lower case", std::vector<int>{'y', ENTER} + Typed("Tavrin01") + std::vector<int>{ENTER, 'x'},
       0, CommandRecord("TAVRIN01", "C:\\DOORS\\TAVRIN.PPE")},
      // A name no caller could run keeps the prompt until a usable one.
      {"emptied name, then one", std::vector<int>{ENTER} + dels(8) + std::vector<int>{ENTER} + Typed("dl") +
                                     std::vector<int>{ENTER, 'x'},
       0, CommandRecord("DL", "C:\\DOORS\\TAVRIN.PPE")},
      {"emptied name, then Escape", std::vector<int>{ENTER} + dels(8) + std::vector<int>{ENTER, ESC}, 1, ""},
      {"a blank inside, then mended", std::vector<int>{ENTER} + Typed("a b") + std::vector<int>{ENTER} + Typed("ab") +
                                          std::vector<int>{ENTER, 'x'},
       0, CommandRecord("AB", "C:\\DOORS\\TAVRIN.PPE")},
      {"N", {'N', ENTER, 'x'}, 0, ""},
      {"blank", {' ', ENTER, 'x'}, 0, ""},
      {"emptied answer", {0, 83, ENTER, 'x'}, 0, ""},
      {"Escape at the question", {ESC}, 1, ""},
      {"Escape at the name", {ENTER, ESC}, 1, ""},
  };
  for (const auto& c : cases) {
    BoardTree b;
    Session run(b.Env(), std::vector<int>{ENTER} + c.keys);
    EXPECT_EQ(run.outcome.status, c.status) << c.what;
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + c.appended) << c.what;
    // The download list was handled before the question, and stays so.
    EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew) << c.what;
    if (c.status == 1) {
      EXPECT_EQ(run.outcome.final_text, Final("Installation aborted\r\n\n")) << c.what;
    }
    bool listed = run.outcome.final_text.find("  Command ") != std::string::npos;
    EXPECT_EQ(listed, !c.appended.empty()) << c.what;
  }
}

// A name no caller could run is asked for again, with a word below the
// field; the accepted name is shown in capitals.
TEST(Run, UnusableCommandNameIsAskedForAgain) {
  BoardTree b;
  Session run(b.Env(), std::vector<int>{ENTER, ENTER, ' ', ENTER} + Typed("go") + std::vector<int>{ENTER, 'x'});
  EXPECT_EQ(run.outcome.status, 0);
  ASSERT_EQ(run.screen.screens().size(), 8u);
  EXPECT_TRUE(Shows(run.screen.screens()[4], "unusable_name_asked_again.golden"));
  EXPECT_TRUE(Shows(run.screen.screens()[7], "unusable_name_then_go.golden"));
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + CommandRecord("GO", "C:\\DOORS\\TAVRIN.PPE"));
  EXPECT_NE(run.outcome.final_text.find("  Command GO added to C:\\PCB\\CMD.LST\r\n"), std::string::npos);
}

// Each way a run ends in an error: the message after the banner, status 1.
TEST(Run, Errors) {
  struct Case {
    const char* what;
    void (*arrange)(BoardTree&, install::InstallEnv&);
    std::vector<int> keys;
    std::string message;
  };
  const Case cases[] = {
      {"Escape at the PCBOARD.DAT prompt", [](BoardTree&, install::InstallEnv&) {}, {ESC},
       "Installation aborted\r\n\n"},
      {"USERDATA cannot be created",
       [](BoardTree& b, install::InstallEnv&) {
         std::filesystem::create_symlink(b.s.Path("nowhere"), b.s.root() / "c/DOORS/USERDATA");
       },
       {ENTER}, "Error!  Could not create C:\\DOORS\\USERDATA\r\n  tried $C/DOORS/USERDATA: File exists\r\n\n"},
      {"DOWNLOAD cannot be created",
       [](BoardTree& b, install::InstallEnv&) {
         std::filesystem::create_symlink(b.s.Path("nowhere"), b.s.root() / "c/DOORS/DOWNLOAD");
       },
       {ENTER}, "Error!  Could not create C:\\DOORS\\DOWNLOAD\r\n  tried $C/DOORS/DOWNLOAD: File exists\r\n\n"},
      {"TAVRIN.EXE and MENDRIX.EXE missing",
       [](BoardTree& b, install::InstallEnv&) {
         std::filesystem::remove(b.s.root() / "c/DOORS/TAVRIN.EXE");
         std::filesystem::remove(b.s.root() / "c/DOORS/mendrix");
       },
       {ENTER},
       "Error!  Could not find MENDRIX.EXE\r\n  looked in C:\\DOORS: missing TAVRIN.EXE, MENDRIX.EXE\r\n  looked in $W: "
       "missing TAVRIN.EXE, VANSTOW.EXE, TAVRIN.PPE, MENDRIX.EXE, PEEKROW.EXE\r\n\n"},
      {"the installer itself missing",
       [](BoardTree& b, install::InstallEnv&) { std::filesystem::remove(b.s.root() / "c/DOORS/vanstow"); }, {ENTER},
       "Error!  Could not find INSTALL.EXE\r\n  looked in C:\\DOORS: missing VANSTOW.EXE\r\n  looked in $W: missing "
       "TAVRIN.EXE, VANSTOW.EXE, TAVRIN.PPE, MENDRIX.EXE, PEEKROW.EXE\r\n\n"},
      {"no PKZIP.EXE", [](BoardTree&, install::InstallEnv& env) { env.path.clear(); }, {ENTER},
       "Error!  Please put PKZIP.EXE in your path and rerun INSTALL\r\n  looked in $W\r\n\n"},
      {"a folder given as PCBOARD.DAT",
       [](BoardTree&, install::InstallEnv& env) { env.pcbdat = "C:\\PCB"; }, {ENTER},
       "Error!  Could not open C:\\PCB\r\n  tried $C/PCB: Is a directory\r\n\n"},
      {"PCBOARD.DAT too short",
       [](BoardTree& b, install::InstallEnv&) {
         b.s.Write("c/PCB/PCBOARD.DAT", testing_install::PcboardDat("C:\\PCB\\CNAME", "x", 200));
       },
       {ENTER}, "Error!  C:\\PCB\\PCBOARD.DAT has fewer than 232 lines\r\n\n"},
      {"conference file missing",
       [](BoardTree& b, install::InstallEnv&) { std::filesystem::remove(b.s.root() / "c/PCB/CNAME.@@@"); }, {ENTER},
       "Error!  Could not open C:\\PCB\\CNAME.@@@\r\n  tried $C/PCB/CNAME.@@@: No such file or directory\r\n\n"},
      {"download list missing",
       [](BoardTree& b, install::InstallEnv&) { std::filesystem::remove(b.s.root() / "c/PCB/DLPATH.LST"); },
       {ENTER},
       "Error!  Could not open C:\\PCB\\DLPATH.LST\r\n  tried $C/PCB/DLPATH.LST: No such file or directory\r\n\n"},
      {"command list missing",
       [](BoardTree& b, install::InstallEnv&) { std::filesystem::remove(b.s.root() / "c/PCB/CMD.LST"); }, {ENTER},
       "Error!  Could not open C:\\PCB\\CMD.LST\r\n  tried $C/PCB/CMD.LST: No such file or directory\r\n\n"},
      {"TAVRIN.PPE path of 40 characters",
       [](BoardTree& b, install::InstallEnv& env) {
         std::string deep = "c/" + std::string(27, 'D');
         for (const char* name : {"TAVRIN.EXE", "vanstow", "TAVRIN.PPE", "mendrix", "peekrow"})
           b.s.Write(deep + "/" + name, "");
         env.program_path = b.s.Path(deep + "/vanstow");
       },
       {ENTER},
       "Error!  The path C:\\" + std::string(27, 'D') +
           "\\TAVRIN.PPE is too long for the board's command list: a command record holds a path of at most 39 "
           "characters\r\n\n"},
  };
  for (const auto& c : cases) {
    BoardTree b;
    auto env = b.Env();
    c.arrange(b, env);
    Session run(env, c.keys);
    std::string message = c.message;
    if (auto at = message.find("$C"); at != std::string::npos) message.replace(at, 2, b.s.Path("c"));
    if (auto at = message.find("$W"); at != std::string::npos) message.replace(at, 2, b.s.Path("work"));
    EXPECT_EQ(run.outcome.status, 1) << c.what;
    EXPECT_EQ(run.outcome.final_text, Final(message)) << c.what;
    EXPECT_EQ(screen::RowText(run.con.grid(), 2, 1, 19), "Tavrin Install 1.10") << c.what;
    // The message's first screen row (a long one wraps onto the next).
    std::string first_row = message.substr(0, std::min<std::size_t>(message.find('\r'), 80));
    EXPECT_EQ(screen::RowText(run.con.grid(), 3, 1, static_cast<int>(first_row.size())), first_row) << c.what;
    EXPECT_EQ(b.s.Read("c/PCB/CMD.LST").size() % 64, 0u) << c.what;
  }
}

// Where the product files are decides the install folder: the installer's
// own folder, else the current one (the installed /usr/sbin/vanstow run in
// the Tavrin folder); neither, and the run is refused before the working
// folders are made, naming each folder looked in.
TEST(Run, InstallFolderIsWhereTheProductFilesAre) {
  struct Case {
    const char* what;
    bool own_complete;   // c/DOORS keeps all five
    bool here_complete;  // the current folder (C:\\TAVRIN) gets all five
    const char* made_in;  // where USERDATA and DOWNLOAD are made; nullptr: nowhere
  };
  const Case cases[] = {
      {"own folder", true, false, "c/DOORS"},
      {"own folder first, when both hold them", true, true, "c/DOORS"},
      {"the current folder", false, true, "c/TAVRIN"},
      {"neither", false, false, nullptr},
  };
  for (const Case& c : cases) {
    BoardTree b;
    auto env = b.Env();
    std::filesystem::create_directories(b.s.root() / "c/TAVRIN");
    env.cwd = b.s.Path("c/TAVRIN");
    if (!c.own_complete) std::filesystem::remove(b.s.root() / "c/DOORS/TAVRIN.PPE");
    if (c.here_complete)
      for (const char* name : {"TAVRIN.EXE", "vanstow", "TAVRIN.PPE", "mendrix", "peekrow"})
        b.s.Write(std::string("c/TAVRIN/") + name, "");
    env.program_path = c.own_complete ? b.s.Path("c/DOORS/vanstow") : b.s.Path("usr/sbin/vanstow");
    if (!c.own_complete) b.s.Write("usr/sbin/vanstow", "");
    Session run(env, {ENTER, ENTER, ENTER, 'x'});
    SCOPED_TRACE(std::string(c.what) + "\n" + run.outcome.final_text + run.outcome.changes);
    for (const char* folder : {"c/DOORS", "c/TAVRIN", "usr/sbin"}) {
      bool made_here = c.made_in != nullptr && std::string(folder) == c.made_in;
      EXPECT_EQ(b.s.Exists(std::string(folder) + "/DOWNLOAD"), made_here) << folder;
      EXPECT_EQ(b.s.Exists(std::string(folder) + "/USERDATA"), made_here) << folder;
    }
    if (c.made_in == nullptr) {
      EXPECT_EQ(run.outcome.status, 1);
      EXPECT_EQ(run.outcome.final_text,
                Final("Error!  Could not find PEEKROW.EXE\r\n  looked in " + b.s.Path("usr/sbin") +
                      ": missing TAVRIN.EXE, TAVRIN.PPE, MENDRIX.EXE, PEEKROW.EXE\r\n  looked in C:\\TAVRIN"
                      ": missing TAVRIN.EXE, VANSTOW.EXE, TAVRIN.PPE, MENDRIX.EXE, PEEKROW.EXE\r\n\n"));
      EXPECT_EQ(run.outcome.changes, "Nothing was changed.\r\n\n");
      EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathLst);
    } else {
      EXPECT_EQ(run.outcome.status, 0);
      std::string ppe = std::string(c.made_in) == "c/TAVRIN" ? "C:\\TAVRIN\\TAVRIN.PPE" : "C:\\DOORS\\TAVRIN.PPE";
      EXPECT_NE(b.s.Read("c/PCB/CMD.LST").find(ppe), std::string::npos) << ppe;
    }
  }
}

}  // namespace
