// peekrow run whole under Windows, from a scratch folder that holds a copy
// of the program: the result file beside the program however it was
// started, the bytes of the answer and of the usage note as they reach a
// file and a pipe, names in any case, and the sharing flags between
// processes (many lookups at once included).
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "index_builder.h"
#include "platform/share.h"
#include "win/process.h"

namespace fs = std::filesystem;

namespace {

const std::string kUsageBytes =
    "\r\nPeekrow is a support utility used by Tavrin\r\nIt will be run automatically by Tavrin as needed.\r\n";

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class PeekrowOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "peekrow-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    prog_ = root_ / "prog";
    elsewhere_ = root_ / "elsewhere";
    fs::create_directories(prog_);
    fs::create_directories(elsewhere_);
    fs::copy_file(PEEKROW_PROGRAM, prog_ / "PEEKROW.EXE");
    index_ = (root_ / "FILES.IDX").string();
    WriteBytes(index_, lookup_test::IndexBuilder()
                           .Name("ARC", "EXE", 0)
                           .Name("DOG", "ZIP", 1)
                           .Name("README", "", 2)
                           .Path("C:\\FILES\\")
                           .Path("D:\\DOGS\\")
                           .Path(std::string(64, 'R'))
                           .Bytes());
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the copy by its full path from its own folder.
  wintest::Outcome Run(std::vector<std::string> args) {
    std::string program = (prog_ / "PEEKROW.EXE").string();
    args.insert(args.begin(), program);
    return wintest::Run(program, args, prog_.string());
  }

  fs::path Result() const { return prog_ / "RESULT.~~~"; }

  fs::path root_, prog_, elsewhere_;
  std::string index_;
};

}  // namespace

TEST_F(PeekrowOnWindows, UsageNoteInBinaryModeAndNoResult) {
  // Standard output in text mode would turn each "\r\n" into "\r\r\n".
  wintest::Outcome got = Run({});
  EXPECT_EQ(got.out, kUsageBytes);
  EXPECT_EQ(got.status, 0);
  got = Run({"FILES.IDX"});
  EXPECT_EQ(got.out, kUsageBytes);
  EXPECT_EQ(got.status, 1);
  EXPECT_FALSE(fs::exists(Result()));
}

// "/?" is --help on Windows, as for cmd's own programs: the help text, no
// lookup.  After the index path it is a file name like any other.
TEST_F(PeekrowOnWindows, SlashQuestionIsHelp) {
  wintest::Outcome got = Run({"/?"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out.rfind("Usage: peekrow index-path file-name", 0), 0u) << got.out;
  EXPECT_FALSE(fs::exists(Result()));
  got = Run({index_, "/?"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "");
  EXPECT_TRUE(fs::exists(Result()));
}

TEST_F(PeekrowOnWindows, ReplacesTheResultWithTheAnswer) {
  // A folder and index whose names are not ASCII: the path reaches the
  // program and the system as UTF-8 and back, whatever the ANSI code page.
  const fs::path accented = root_ / fs::path(L"D\u00c9J\u00c0") / fs::path(L"F\u00ceLES.IDX");
  fs::create_directories(accented.parent_path());
  fs::copy_file(index_, accented);
  const auto name8 = accented.u8string();
  const std::string accented_utf8(name8.begin(), name8.end());
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string result;
    int status;
  } cases[] = {
      {"match", {index_, "DOG.ZIP"}, "D:\\DOGS\\\r\r\n", 0},
      {"lower-case file name", {index_, "dog.zip"}, "D:\\DOGS\\\r\r\n", 0},
      {"the index named in lower case", {(root_ / "files.idx").string(), "DOG.ZIP"}, "D:\\DOGS\\\r\r\n", 0},
      {"the index through '/' separators", {(root_ / "FILES.IDX").generic_string(), "README"},
       std::string(64, 'R') + "\r\r\n", 0},
      {"a path that is not ASCII", {accented_utf8, "DOG.ZIP"}, "D:\\DOGS\\\r\r\n", 0},
      {"no match", {index_, "CAT.ZIP"}, "No matches\r\n", 0},
      {"missing index", {(root_ / "NONE.IDX").string(), "DOG.ZIP"}, "No matches\r\n", 2},
      {"index is a folder", {elsewhere_.string(), "DOG.ZIP"}, "No matches\r\n", 2},
  };
  for (const auto& c : cases) {
    // An earlier answer, longer than any new one: nothing of it may stay.
    WriteBytes(Result(), std::string(300, 'X') + "\r\r\n");
    wintest::Outcome got = Run(c.args);
    EXPECT_EQ(got.out, "") << c.what;
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(ReadBytes(Result()), c.result) << c.what;
  }
}

TEST_F(PeekrowOnWindows, ResultLandsBesideTheProgram) {
  const std::string prog_dir = prog_.string();
  struct Case {
    const char* what;
    std::string program;  // as a shell would be handed it
    fs::path cwd;
    std::optional<std::string> path_list;
  } cases[] = {
      {"relative path from another folder", "..\\prog\\PEEKROW.EXE", elsewhere_, std::nullopt},
      {"relative path with '/'", "../prog/PEEKROW.EXE", elsewhere_, std::nullopt},
      {"bare name through PATH", "PEEKROW", elsewhere_, "C:\\nonexistent;" + prog_dir + ";C:\\windows"},
      {"bare name in lower case through PATH", "peekrow.exe", elsewhere_, prog_dir + "\\"},
      {"from its own folder", ".\\PEEKROW.EXE", prog_, std::nullopt},
  };
  for (const auto& c : cases) {
    fs::remove(Result());
    wintest::Outcome got = wintest::Run(c.program, {c.program, index_, "README"}, c.cwd.string(), {}, c.path_list);
    EXPECT_EQ(got.status, 0) << c.what;
    EXPECT_EQ(ReadBytes(Result()), std::string(64, 'R') + "\r\r\n") << c.what;
    if (c.cwd != prog_) {
      EXPECT_FALSE(fs::exists(c.cwd / "RESULT.~~~")) << c.what;
    }
  }
}

TEST_F(PeekrowOnWindows, AResultHeldByAnotherProcessIsNotTouched) {
  plat::File held;
  ASSERT_EQ(plat::OpenShared(Result().string(), plat::OpenFor::Create, plat::ShareMode::DenyReadWrite, held), 0);
  ASSERT_EQ(held.WriteAll("D:\\OTHER\\\r\r\n", 12), 0);
  wintest::Outcome got = Run({index_, "DOG.ZIP"});
  EXPECT_EQ(got.status, 3);
  EXPECT_EQ(got.out, "");
  ASSERT_EQ(held.Close(), 0);
  EXPECT_EQ(ReadBytes(Result()), "D:\\OTHER\\\r\r\n");

  got = Run({index_, "DOG.ZIP"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(ReadBytes(Result()), "D:\\DOGS\\\r\r\n");
}

TEST_F(PeekrowOnWindows, TheIndexIsReadAlongsideOtherReadersButNotAWriter) {
  struct Case {
    const char* what;
    plat::OpenFor how;
    plat::ShareMode share;
    std::string result;
    int status;
  } cases[] = {
      {"read by the board", plat::OpenFor::Read, plat::ShareMode::DenyNone, "D:\\DOGS\\\r\r\n", 0},
      {"appended to by the board", plat::OpenFor::Append, plat::ShareMode::DenyNone, "D:\\DOGS\\\r\r\n", 0},
      {"rewritten, shut to others", plat::OpenFor::Read, plat::ShareMode::DenyReadWrite, "No matches\r\n", 2},
  };
  for (const auto& c : cases) {
    plat::File other;
    ASSERT_EQ(plat::OpenShared(index_, c.how, c.share, other), 0) << c.what;
    wintest::Outcome got = Run({index_, "DOG.ZIP"});
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(ReadBytes(Result()), c.result) << c.what;
  }
}

TEST_F(PeekrowOnWindows, ManyLookupsAtOnceLeaveOneWholeAnswer) {
  // Runs at once into one RESULT.~~~ while a reader opens it as the splitter
  // does (deny-none) again and again: every read that gets the file sees one
  // whole answer (or, for a moment, no file while a run makes it afresh), every run writes its answer (0) or finds the file held by
  // another run (3).
  const std::string found = "D:\\DOGS\\\r\r\n", not_found = "No matches\r\n";
  WriteBytes(Result(), not_found);
  std::mutex lock;
  std::map<int, int> statuses;  // exit status -> runs
  std::map<std::string, int> reads;
  for (int round = 0; round < 3; ++round) {
    std::atomic<int> running{12};
    std::vector<std::thread> runs;
    for (int k = 0; k < 12; ++k) {
      runs.emplace_back([&, k] {
        wintest::Outcome got = Run({index_, k % 2 == 0 ? "DOG.ZIP" : "CAT.ZIP"});
        {
          std::lock_guard<std::mutex> hold(lock);
          ++statuses[got.status];
        }
        --running;
      });
    }
    while (running > 0) {
      plat::File f;
      int err = plat::OpenShared(Result().string(), plat::OpenFor::Read, plat::ShareMode::DenyNone, f);
      if (err == 0) {
        char buf[256];
        auto [got, read_err] = f.Read(buf, sizeof buf);
        ASSERT_EQ(read_err, 0);
        ++reads[std::string(buf, static_cast<std::size_t>(got))];
      } else if (err == ENOENT) {
        // A run makes the result afresh: between the removal of the old file
        // and the creation of the new one there is no file.
        ++reads["(being replaced)"];
      } else {
        EXPECT_EQ(err, EACCES) << "only a run writing the result may keep the reader out";
        ++reads["(held by a run)"];
      }
    }
    for (auto& t : runs) t.join();
    const std::string left = ReadBytes(Result());
    EXPECT_TRUE(left == found || left == not_found) << "round " << round << " left \"" << left << "\"";
  }
  for (const auto& [status, runs] : statuses)
    EXPECT_TRUE(status == 0 || status == 3) << runs << " runs ended with " << status;
  for (const auto& [text, count] : reads)
    EXPECT_TRUE(text == found || text == not_found || text == "(held by a run)" || text == "(being replaced)")
        << count << " reads saw \"" << text << "\"";
  // Alone, a run always gets the file.
  EXPECT_EQ(Run({index_, "DOG.ZIP"}).status, 0);
  EXPECT_EQ(ReadBytes(Result()), found);
}

// DOSDRIVES in Windows' own forms: the drive's folder with '\' or '/', in
// any case, with a trailing separator; a malformed entry leaves the index
// unknown (status 2) and nothing is printed.  The variable is the test
// process's own while the program runs, then taken away.
TEST_F(PeekrowOnWindows, DosDrivesInWindowsForms) {
  const std::string folder = root_.string();
  std::string upper = folder;
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  struct Case {
    const char* what;
    std::string dosdrives;
    std::string result;
    int status;
  } cases[] = {
      {"backslashes", "C=" + folder, "D:\\DOGS\\\r\r\n", 0},
      {"forward slashes", "C=" + root_.generic_string() + "/", "D:\\DOGS\\\r\r\n", 0},
      {"upper case, among others", "D=Q:\\nowhere;C=" + upper, "D:\\DOGS\\\r\r\n", 0},
      {"a relative folder", "C=prog", "No matches\r\n", 2},
      {"a drive's current folder", "C=" + folder.substr(0, 2) + "x;D=" + folder, "No matches\r\n", 2},
  };
  for (const auto& c : cases) {
    WriteBytes(Result(), std::string(300, 'X') + "\r\r\n");
    ASSERT_TRUE(SetEnvironmentVariableA("DOSDRIVES", c.dosdrives.c_str()));
    wintest::Outcome got = Run({"C:\\files.idx", "DOG.ZIP"});
    SetEnvironmentVariableA("DOSDRIVES", nullptr);
    EXPECT_EQ(got.out, "") << c.what;
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(ReadBytes(Result()), c.result) << c.what;
  }
}

// Under wine a drive's folder may be named by its POSIX path; the program
// finds it through wine's own name for it.  Skipped on Windows itself.
TEST_F(PeekrowOnWindows, DosDrivesWithAPosixFolderUnderWine) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  auto to_unix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) GTEST_SKIP() << "not under wine";
  char* unix_name = to_unix(root_.wstring().c_str());
  ASSERT_NE(unix_name, nullptr);
  const std::string posix = unix_name;
  HeapFree(GetProcessHeap(), 0, unix_name);
  ASSERT_EQ(posix.front(), '/');
  WriteBytes(Result(), std::string(300, 'X') + "\r\r\n");
  ASSERT_TRUE(SetEnvironmentVariableA("DOSDRIVES", ("C=" + posix).c_str()));
  // Started from a folder on another drive than the scratch folder's: the
  // folder does not depend on the current drive.
  const std::string program = (prog_ / "PEEKROW.EXE").string();
  std::string away;
  for (const char* folder : {"C:\\windows", "Z:\\"})
    if (fs::path(folder).root_name() != root_.root_name() && fs::is_directory(folder)) away = folder;
  ASSERT_FALSE(away.empty()) << root_;
  wintest::Outcome got = wintest::Run(program, {program, "C:\\FILES.IDX", "DOG.ZIP"}, away);
  SetEnvironmentVariableA("DOSDRIVES", nullptr);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(ReadBytes(Result()), "D:\\DOGS\\\r\r\n");
}
