// Many peekrow lookups at once, into one RESULT.~~~, while a reader opens
// the result the way the splitter does (shared, deny-none) again and again:
// every read that gets the file sees one whole answer (a run makes the file
// afresh, so a read may also find no file at all for a moment), every run ends with
// its answer written (status 0) or refused because another run held the
// file (status 3), and the file is left holding one whole answer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "index_builder.h"
#include "platform/share.h"

namespace fs = std::filesystem;

namespace {

const std::string kFound = "D:\\DOGS\\\r\r\n";
const std::string kNotFound = "No matches\r\n";

class ConcurrentLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "peekrow-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    fs::copy_file(PEEKROW_PROGRAM, root_ / "peekrow");
    index_ = (root_ / "FILES.IDX").string();
    std::ofstream(index_, std::ios::binary)
        << lookup_test::IndexBuilder().Name("ARC", "EXE", 0).Name("DOG", "ZIP", 1).Path("C:\\FILES\\").Path(
                                                                                           "D:\\DOGS\\")
               .Bytes();
  }
  void TearDown() override { fs::remove_all(root_); }

  pid_t Start(const char* name) {
    std::string program = (root_ / "peekrow").string();
    pid_t pid = fork();
    if (pid == 0) {
      execl(program.c_str(), program.c_str(), index_.c_str(), name, static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }

  std::string Result() const { return (root_ / "RESULT.~~~").string(); }

  fs::path root_;
  std::string index_;
};

TEST_F(ConcurrentLookups, TheResultIsAlwaysOneWholeAnswer) {
  // A result left by an earlier lookup, as on a board that is running.
  std::ofstream(Result(), std::ios::binary) << kNotFound;
  std::map<int, int> statuses;  // exit status -> runs
  std::map<std::string, int> reads;
  for (int round = 0; round < 4; ++round) {
    std::set<pid_t> running;
    for (int k = 0; k < 24; ++k) {
      pid_t pid = Start(k % 2 == 0 ? "DOG.ZIP" : "CAT.ZIP");
      ASSERT_GT(pid, 0);
      running.insert(pid);
    }
    while (!running.empty()) {
      plat::File f;
      int err = plat::OpenShared(Result(), plat::OpenFor::Read, plat::ShareMode::DenyNone, f);
      if (err == 0) {
        char buf[256];
        auto [got, read_err] = f.Read(buf, sizeof buf);
        ASSERT_EQ(read_err, 0);
        ++reads[std::string(buf, static_cast<std::size_t>(got))];
      } else if (err == ENOENT) {
        // A run makes the result afresh: between the removal of the old file
        // and the new one's name there is no file.  The new one has its name
        // only once it is held, so the reader never sees it half written.
        ++reads["(being replaced)"];
      } else {
        ASSERT_EQ(err, EACCES) << "only a run writing the result may keep the reader out";
        ++reads["(held by a run)"];
      }
      f.Close();
      int status = 0;
      pid_t done = waitpid(-1, &status, WNOHANG);
      if (done > 0) {
        ASSERT_TRUE(running.erase(done));
        ASSERT_TRUE(WIFEXITED(status));
        ++statuses[WEXITSTATUS(status)];
      }
    }
    std::ifstream in(Result(), std::ios::binary);
    std::stringstream left;
    left << in.rdbuf();
    EXPECT_TRUE(left.str() == kFound || left.str() == kNotFound) << "round " << round << " left \"" << left.str()
                                                                << "\"";
  }
  for (const auto& [status, runs] : statuses) EXPECT_TRUE(status == 0 || status == 3) << runs << " runs ended with " << status;
  for (const auto& [text, count] : reads)
    EXPECT_TRUE(text == kFound || text == kNotFound || text == "(held by a run)" || text == "(being replaced)")
        << count << " reads saw \"" << text << "\"";
  // Alone, a run always gets the file.
  pid_t alone = Start("DOG.ZIP");
  int status = 0;
  ASSERT_EQ(waitpid(alone, &status, 0), alone);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(Result(), std::ios::binary);
  std::stringstream left;
  left << in.rdbuf();
  EXPECT_EQ(left.str(), kFound);
}

}  // namespace
