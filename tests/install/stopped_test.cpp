// The installer stopped part-way: a run in a child process that is killed
// just before its n-th change to the disk, for every n until a run goes
// through; and the download list rewrite killed in the middle of writing
// the new list, at bytes all through it (a file size limit: the write that
// would pass it ends the process).  Whatever the stop, the download list is the
// old one or the new one under its own name, or the old one under the
// backup name; the command list holds whole records, the old ones and at
// most the new one; and a run after it (the list put back from its backup
// where it has to be) ends the installation as if nothing had happened.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "board_tree.h"
#include "install/dlpath.h"
#include "install/run.h"
#include "platform/changehook.h"
#include "screen/console.h"
#include "screen/memory_screen.h"

namespace {

using testing_install::BoardTree;
using testing_install::kCmdLst;
using testing_install::CommandRecord;
using testing_install::kDlpathLst;
using testing_install::kDlpathNew;

const std::string kRecord = CommandRecord("SPLIT", "C:\\DOORS\\TAVRIN.PPE");
// Enter on the PCBOARD.DAT prompt, Y, SPLIT, a key to leave the summary.
const std::string kKeys = "\r\r\rx";

int g_stop_at = 0;
int g_changes = 0;

void StopAtChange(plat::Change) {
  if (++g_changes == g_stop_at) kill(getpid(), SIGKILL);
}

// How a child ended: killed by the signal, or through to its end (then
// with the status of its work).
struct Ending {
  bool killed;
  int signal_or_status;
};

// Runs work in a child prepared by setup; the child leaves with work's
// status without running the test's own exit code.
Ending InChild(const std::function<void()>& setup, const std::function<int()>& work) {
  pid_t child = fork();
  if (child == 0) {
    setup();
    _exit(work());
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
  return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

int RunInstaller(const BoardTree& b) {
  screen::MemoryScreen keys(kKeys);
  screen::Console con(keys);
  return install::RunInstaller(con, b.Env()).status;
}

// What a stop left of the download list.
enum class ListState { Old, InBackup, New };

const char* Name(ListState s) {
  switch (s) {
    case ListState::Old: return "the old list under its own name";
    case ListState::InBackup: return "the old list under the backup name only";
    case ListState::New: return "the new list, the old one as its backup";
  }
  return "";
}

// The state of the board after a stop; fails the test when it is none of
// the allowed ones.  what names the stop.
ListState CheckBoard(const BoardTree& b, const std::string& what) {
  bool has_list = b.s.Exists("c/PCB/DLPATH.LST");
  std::string list = b.s.Read("c/PCB/DLPATH.LST");
  std::string backup = b.s.Read("c/PCB/DLPATH.BAK");
  std::string cmd = b.s.Read("c/PCB/CMD.LST");
  EXPECT_EQ(cmd.size() % 64, 0u) << what;
  EXPECT_TRUE(cmd == kCmdLst || cmd == kCmdLst + kRecord) << what << ": the command list holds something else";
  ListState state = ListState::Old;
  if (has_list && list == kDlpathLst) {
    state = ListState::Old;
  } else if (!has_list && backup == kDlpathLst) {
    state = ListState::InBackup;
  } else if (has_list && list == kDlpathNew && backup == kDlpathLst) {
    state = ListState::New;
  } else {
    ADD_FAILURE() << what << ": the download list is neither old nor new: \"" << list << "\", backup \"" << backup
                  << "\"";
  }
  // The steps run in order: a record is only ever added after the rewrite.
  if (cmd != kCmdLst) {
    EXPECT_EQ(state, ListState::New) << what;
  }
  return state;
}

// What the operator does after a stop: the list back from its backup if it
// is not under its name, then the installer once more, which must end the
// installation as a run that was never stopped does.
void RecoverAndRerun(const BoardTree& b, const std::string& what) {
  if (!b.s.Exists("c/PCB/DLPATH.LST"))
    std::filesystem::rename(b.s.root() / "c/PCB/DLPATH.BAK", b.s.root() / "c/PCB/DLPATH.LST");
  EXPECT_EQ(RunInstaller(b), 0) << what;
  EXPECT_EQ(b.s.Read("c/PCB/DLPATH.LST"), kDlpathNew) << what;
  EXPECT_EQ(b.s.Read("c/PCB/CMD.LST"), kCmdLst + kRecord) << what;
}

TEST(StoppedRun, KilledBeforeEachChangeToTheDisk) {
  struct Board {
    const char* what;
    void (*arrange)(const BoardTree&);
  };
  const Board boards[] = {
      {"a fresh board", [](const BoardTree&) {}},
      {"a board with the leftovers of an earlier stopped run",
       [](const BoardTree& b) {
         b.s.Write("c/PCB/DLPATH.BAK", "an older backup\r\n");
         b.s.Write("c/PCB/DLPATH.$$$", "C:\\HALF");
       }},
  };
  for (const auto& board : boards) {
    std::set<ListState> seen;
    bool through = false;
    for (int n = 1; !through && n < 100; ++n) {
      BoardTree b;
      board.arrange(b);
      std::string what = std::string(board.what) + ", stopped before change " + std::to_string(n);
      Ending end = InChild(
          [n] {
            g_stop_at = n;
            plat::SetChangeHook(StopAtChange);
          },
          [&b] { return RunInstaller(b); });
      if (end.killed) {
        EXPECT_EQ(end.signal_or_status, SIGKILL) << what;
      } else {
        through = true;
        EXPECT_EQ(end.signal_or_status, 0) << what;
      }
      seen.insert(CheckBoard(b, what));
      RecoverAndRerun(b, what);
    }
    EXPECT_TRUE(through) << board.what;
    // The stops fell before, inside and after the rewrite.
    for (ListState s : {ListState::Old, ListState::InBackup, ListState::New})
      EXPECT_TRUE(seen.count(s)) << board.what << ": no stop left " << Name(s);
  }
}

TEST(StoppedRun, DownloadListKilledWhileTheNewListIsWritten) {
  // A list of a few pages, so that the new one is written in more than one
  // piece of the page cache.
  std::string old_list;
  for (int n = 0; n < 700; ++n) old_list += "C:\\FILES\\AREA" + std::to_string(n) + "\\\r\n";
  old_list += "%C:\\PCB\\MORE.LST\r\n";
  install::InstallState done;
  done.download = "C:\\DOORS\\DOWNLOAD";
  std::string new_list = install::RewriteDownloadList(old_list, install::DownloadEntry(done.download));
  ASSERT_GT(new_list.size(), 3u * 4096);

  std::set<ListState> seen;
  // Every byte near the start, the end and each page boundary, and every
  // 127th byte between.
  for (std::size_t limit = 0; limit <= new_list.size(); ++limit) {
    bool near_edge = limit < 64 || new_list.size() - limit < 32 || limit % 4096 < 16 || limit % 4096 >= 4080;
    if (!near_edge && limit % 127 != 0) continue;
    BoardTree b;
    b.s.Write("c/PCB/DLPATH.LST", old_list);
    std::string what = "stopped at byte " + std::to_string(limit) + " of " + std::to_string(new_list.size());
    Ending end = InChild(
        [limit] {
          rlimit core{0, 0};
          setrlimit(RLIMIT_CORE, &core);
          rlimit size{limit, limit};
          setrlimit(RLIMIT_FSIZE, &size);
        },
        [&b] {
          install::InstallState st;
          st.download_list = "C:\\PCB\\DLPATH.LST";
          st.download = "C:\\DOORS\\DOWNLOAD";
          return install::UpdateDownloadList(b.Env().drives, st) ? 1 : 0;
        });
    if (limit < new_list.size()) {
      ASSERT_TRUE(end.killed) << what;
      EXPECT_EQ(end.signal_or_status, SIGXFSZ) << what;
    } else {
      ASSERT_FALSE(end.killed) << what;
      EXPECT_EQ(end.signal_or_status, 0) << what;
    }
    bool has_list = b.s.Exists("c/PCB/DLPATH.LST");
    std::string list = b.s.Read("c/PCB/DLPATH.LST");
    std::string backup = b.s.Read("c/PCB/DLPATH.BAK");
    if (has_list && list == new_list && backup == old_list) {
      seen.insert(ListState::New);
    } else if (!has_list && backup == old_list) {
      seen.insert(ListState::InBackup);
    } else {
      ADD_FAILURE() << what << ": the list's name holds " << list.size() << " bytes, the backup " << backup.size();
      break;
    }
  }
  EXPECT_TRUE(seen.count(ListState::InBackup));
  EXPECT_TRUE(seen.count(ListState::New));
}

}  // namespace
