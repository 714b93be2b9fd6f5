#include "install/cmdlist.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "platform/share.h"
#include "platform/files.h"
#include "scratch.h"

namespace {

using install::InstallState;
using testing_install::Scratch;

std::string Message(const install::Failure& f) { return install::FormatMessage(f.format, f.arg); }

// A 64-byte record: name and path, each NUL-padded to its field.
std::string Record(const std::string& name, const std::string& path) {
  std::string r = name;
  r.resize(16, '\0');
  r += path;
  r.resize(64, '\0');
  return r;
}

const std::string kPpe = "C:\\DOORS\\TAVRIN.PPE";

TEST(CommandList, RecordSearch) {
  struct Case {
    const char* what;
    std::string list;
    bool present;
  };
  std::string junk_after_nul = Record("T", kPpe);
  junk_after_nul[16 + kPpe.size() + 1] = 'Z';
  std::string short_last = Record("A", "C:\\X.PPE") + Record("T", kPpe).substr(0, 16 + kPpe.size());
  const Case cases[] = {
      {"empty list", "", false},
      {"the PPE path", Record("A", "C:\\PCB\\X.PPE") + Record("TAV", kPpe), true},
      {"in other case", Record("X", "c:\\doors\\tavrin.ppe"), true},
      {"without the drive", Record("X", "\\DOORS\\TAVRIN.PPE"), true},
      {"bytes after the NUL", junk_after_nul, true},
      {"a short last block as far as it goes", short_last, true},
      {"another folder's PPE", Record("X", "C:\\OTHER\\TAVRIN.PPE"), false},
      {"trailing blanks", Record("X", kPpe + "  "), false},
      {"the name does not count", Record("C:\\DOORS\\TAVRIN.PPE", "C:\\X"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(install::HasCommand(c.list, kPpe), c.present) << c.what;
}

TEST(CommandList, RecordWritten) {
  struct Case {
    std::string name, prefix, bytes;
  };
  const Case cases[] = {
      {"SPLIT", "C:\\DOORS\\", std::string("SPLIT") + std::string(11, '\0') + "C:\\DOORS\\TAVRIN.PPE" + std::string(29, '\0')},
      {"Tavrin01", "C:\\DOORS\\", std::string("Tavrin01") + std::string(8, '\0') + "C:\\DOORS\\TAVRIN.PPE" + std::string(29, '\0')},
      {"", "C:\\", std::string(16, '\0') + "C:\\TAVRIN.PPE" + std::string(35, '\0')},
      // The longest prefix: a path of 39 characters, its NUL at byte 55,
      // and both charge fields (bytes 56 to 63) zero.
      {"X", "C:\\" + std::string(26, 'D'),
       "X" + std::string(15, '\0') + "C:\\" + std::string(26, 'D') + "TAVRIN.PPE" + std::string(9, '\0')},
  };
  for (const auto& c : cases) {
    auto record = install::MakeCommandRecord(c.name, c.prefix);
    EXPECT_EQ(std::string(record.begin(), record.end()), c.bytes) << c.name;
  }
  EXPECT_EQ(install::kMaxPpePath, 39u);
  EXPECT_EQ(install::kMaxPrefix, 29u);
}

TEST(CommandList, NamesAsTheBoardMatchesThem) {
  struct Case {
    const char* typed;
    const char* stored;
    bool usable;
  };
  const Case cases[] = {
      {"SPLIT", "SPLIT", true},      {"split", "SPLIT", true},  {"Tavrin01", "TAVRIN01", true},
      {"get-it", "GET-IT", true},    {"dl   ", "DL", true},     {"", "", false},
      {"        ", "", false},       {"A B", "A B", false},     {" AB", " AB", false},
      {"\xe4" "bc", "\xe4" "BC", true},  // only a to z change case
  };
  for (const auto& c : cases) {
    EXPECT_EQ(install::CommandName(c.typed), c.stored) << c.typed;
    EXPECT_EQ(install::UsableCommandName(install::CommandName(c.typed)), c.usable) << c.typed;
  }
}

struct Board {
  Scratch s;
  plat::DriveMap drives = plat::ParseDriveMap("C=" + s.Path("c"));
  InstallState st;
  Board(const std::string& list) {
    s.Write("c/PCB/CMD.LST", list);
    st.command_list = "C:\\PCB\\CMD.LST";
    st.prefix = "C:\\DOORS\\";
  }
};

TEST(CommandList, SearchAndAppendOnTheBoard) {
  const std::string other = Record("OTHER", "C:\\PCB\\OTHER.PPE");
  Board b(other);
  bool present = true;
  ASSERT_FALSE(install::FindCommand(b.drives, b.st, present));
  EXPECT_FALSE(present);
  ASSERT_FALSE(install::AppendCommand(b.drives, b.st, "SPLIT"));
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), other + Record("SPLIT", kPpe));
  EXPECT_TRUE(b.st.command_added);
  EXPECT_EQ(b.st.command_name, "SPLIT");
  // A record that is there by the time the list is held (another run
  // added it since the search) is not added twice.
  b.st.command_added = false;
  ASSERT_FALSE(install::AppendCommand(b.drives, b.st, "tav"));
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), other + Record("SPLIT", kPpe));
  EXPECT_FALSE(b.st.command_added);
  EXPECT_TRUE(b.st.command_found_later);
  ASSERT_FALSE(install::FindCommand(b.drives, b.st, present));
  EXPECT_TRUE(present);

  // Stored in capitals.
  Board empty("");
  ASSERT_FALSE(install::AppendCommand(empty.drives, empty.st, "go"));
  EXPECT_EQ(empty.s.Read("c/PCB/CMD.LST"), Record("GO", kPpe));
}

TEST(CommandList, Refusals) {
  Board missing("");
  missing.st.command_list = "C:\\PCB\\NONE.LST";
  bool present = false;
  auto failure = install::FindCommand(missing.drives, missing.st, present);
  ASSERT_TRUE(failure);
  const std::string tried = "\r\n  tried " + missing.s.Path("c/PCB/NONE.LST") + ": No such file or directory\r\n\n";
  EXPECT_EQ(Message(*failure), "Error!  Could not open C:\\PCB\\NONE.LST" + tried);
  failure = install::AppendCommand(missing.drives, missing.st, "SPLIT");
  ASSERT_TRUE(failure);
  EXPECT_EQ(Message(*failure), "Error!  Could not open C:\\PCB\\NONE.LST for output" + tried);
  EXPECT_FALSE(missing.s.Exists("c/PCB/NONE.LST"));  // the append never creates the list

  const std::string ragged = Record("A", "C:\\A.PPE") + "short";
  const std::string refusal =
      "Error!  C:\\PCB\\CMD.LST is not a whole number of 64-byte records; nothing was added\r\n\n";
  Board b(ragged);
  failure = install::FindCommand(b.drives, b.st, present);
  ASSERT_TRUE(failure);
  EXPECT_EQ(Message(*failure), refusal);
  failure = install::AppendCommand(b.drives, b.st, "SPLIT");
  ASSERT_TRUE(failure);
  EXPECT_EQ(Message(*failure), refusal);
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), ragged);

  // A ragged list that already runs the kPpe needs nothing added.
  Board done(Record("T", kPpe) + "xx");
  EXPECT_FALSE(install::FindCommand(done.drives, done.st, present));
  EXPECT_TRUE(present);

  // A TAVRIN.kPpe path of 40 characters would run into the charges.
  Board deep("");
  deep.st.prefix = "C:\\" + std::string(27, 'D');
  failure = install::AppendCommand(deep.drives, deep.st, "SPLIT");
  ASSERT_TRUE(failure);
  EXPECT_EQ(Message(*failure), "Error!  The path " + deep.st.prefix +
                                   "TAVRIN.PPE is too long for the board's command list: a command record holds a "
                                   "path of at most 39 characters\r\n\n");
  EXPECT_EQ(deep.s.Read("c/PCB/CMD.LST"), "");
  deep.st.prefix.pop_back();
  EXPECT_FALSE(install::AppendCommand(deep.drives, deep.st, "SPLIT"));
}

// While a board node (another process) has the list open, the append cannot
// hold it to itself and adds nothing; once the node lets go, it can.
TEST(CommandList, AppendFailsWhileAnotherProcessHoldsTheList) {
  const std::string list = Record("A", "C:\\A.PPE");
  Board b(list);
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(hold[1]);
    plat::File f;
    char c = plat::OpenShared(b.s.Path("c/PCB/CMD.LST"), plat::OpenFor::Read, plat::ShareMode::DenyNone, f) == 0 ? 'o' : 'e';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    while (read(hold[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(hold[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'o');

  bool present = true;
  EXPECT_FALSE(install::FindCommand(b.drives, b.st, present));  // reading shares the list
  EXPECT_FALSE(present);
  auto failure = install::AppendCommand(b.drives, b.st, "SPLIT");
  ASSERT_TRUE(failure);
  EXPECT_EQ(Message(*failure), "Error!  Could not open C:\\PCB\\CMD.LST for output\r\n  tried " +
                                   b.s.Path("c/PCB/CMD.LST") + ": Permission denied\r\n\n");
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), list);
  EXPECT_FALSE(b.st.command_added);

  close(hold[1]);
  close(ready[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(install::AppendCommand(b.drives, b.st, "SPLIT"));
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), list + Record("SPLIT", kPpe));
}

// A write of the record that fails part-way (here at a file size limit,
// with SIGXFSZ ignored so that the write returns EFBIG) leaves the list
// cut back to its whole records.
TEST(CommandList, FailedAppendIsCutBackToWholeRecords) {
  const std::string list = Record("A", "C:\\A.PPE") + Record("B", "C:\\B.PPE");
  Board b(list);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // In a child, so that the limit binds nothing else of the test.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = list.size() + 10;  // room for 10 bytes of the record
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    auto failure = install::AppendCommand(b.drives, b.st, "SPLIT");
    if (!failure) _exit(4);
    if (Message(*failure) != "Error!  Could not write C:\\PCB\\CMD.LST: " + plat::ErrorText(EFBIG) + "; nothing was added\r\n\n")
      _exit(5);
    _exit(b.st.command_added ? 6 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), list);
}

}  // namespace

namespace {

// A removal takes out every whole record that runs the kPpe, as the search
// compares; everything else stays, byte for byte and in order.
TEST(CommandList, RecordsTakenOut) {
  const std::string open = Record("OPEN", "C:\\PCB\\OPEN.PPE");
  const std::string other = Record("ELSE", "C:\\OTHER\\TAVRIN.PPE");
  struct Case {
    const char* what;
    std::string list, left;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"empty list", "", "", {}},
      {"none of ours", open + other, open + other, {}},
      {"one, last", open + Record("SPLIT", kPpe), open, {"SPLIT"}},
      {"two, in other case and without the drive, around another folder's",
       Record("A", "c:\\doors\\tavrin.ppe") + other + Record("B", "\\DOORS\\TAVRIN.PPE") + open, other + open,
       {"A", "B"}},
      {"a record of ours without a name", Record("", kPpe), "", {""}},
      {"trailing blanks do not count", Record("X", kPpe + " "), Record("X", kPpe + " "), {}},
      {"a short last block is never taken", open + Record("T", kPpe).substr(0, 40), open + Record("T", kPpe).substr(0, 40), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(install::WithoutCommands(c.list, kPpe), c.left) << c.what;
    EXPECT_EQ(install::CommandsRunning(c.list, kPpe), c.names) << c.what;
  }
}

}  // namespace
