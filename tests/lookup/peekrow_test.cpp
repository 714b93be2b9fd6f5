// peekrow run whole, from a scratch folder that holds a copy of the program:
// what it prints, what it leaves in RESULT.~~~, and its exit status.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "index_builder.h"
#include "platform/share.h"
#include "platform/version.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

const std::string kUsageBytes =
    "\r\nPeekrow is a support utility used by Tavrin\r\nIt will be run automatically by Tavrin as needed.\r\n";

struct Outcome {
  int status = -1;
  std::string out;
};

// Starts `file` (searched along `path_env` when it holds no '/') with argv,
// in folder cwd, with PATH and the variables `env` ("NAME=value") only;
// gives its exit status and what it wrote on stdout.
Outcome Start(const std::string& file, const std::vector<std::string>& args, const fs::path& cwd,
              const std::string& path_env, std::vector<std::string> env = {}) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  env.push_back("PATH=" + path_env);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string dir = cwd.string();

  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    if (chdir(dir.c_str()) != 0 || dup2(pipe_fds[1], 1) < 0) _exit(126);
    environ = envp.data();  // execvp searches the PATH of this environment
    execvp(file.c_str(), argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  Outcome got;
  char buf[512];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) got.out.append(buf, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) got.status = WEXITSTATUS(wstatus);
  return got;
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class PeekrowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "peekrow-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    prog_ = root_ / "prog";
    elsewhere_ = root_ / "elsewhere";
    fs::create_directories(prog_);
    fs::create_directories(elsewhere_);
    fs::copy_file(PEEKROW_PROGRAM, prog_ / "peekrow");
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
  Outcome Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
    std::string program = (prog_ / "peekrow").string();
    args.insert(args.begin(), program);
    return Start(program, args, prog_, "/usr/bin:/bin", std::move(env));
  }

  fs::path Result() const { return prog_ / "RESULT.~~~"; }

  fs::path root_, prog_, elsewhere_;
  std::string index_;
};

}  // namespace

TEST_F(PeekrowRun, UsageNoteLeavesTheResultAlone) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 0},             // asked for the note
      {{"FILES.IDX"}, 1},  // the file name is missing
      {{"--", "-h"}, 1},   // after "--", an index path
      {{"-"}, 1},
  };
  for (const auto& c : cases) {
    fs::remove(Result());
    Outcome first = Run(c.args);
    EXPECT_EQ(first.out, kUsageBytes);
    EXPECT_EQ(first.status, c.status);
    EXPECT_FALSE(fs::exists(Result())) << "created by a run without a lookup";

    WriteBytes(Result(), "D:\\EARLIER\\\r\r\n");
    Outcome second = Run(c.args);
    EXPECT_EQ(second.out, kUsageBytes);
    EXPECT_EQ(second.status, c.status);
    EXPECT_EQ(ReadBytes(Result()), "D:\\EARLIER\\\r\r\n");
  }
}

TEST_F(PeekrowRun, ReplacesTheResultWithTheAnswer) {
  WriteBytes(root_ / "CUT.IDX", ReadBytes(index_).substr(0, 128 + 13));
  // An extended index whose last name is cut: CAT.ZIP is not in its range,
  // but the index does not hold what its header counts.
  WriteBytes(root_ / "EXT.IDX",
             lookup_test::IndexBuilder().Extended().Name("CAB", "ZIP", 0).Name("DOG", "ZIP", 0).Path("C:\\X\\").Bytes());
  WriteBytes(root_ / "EXTCUT.IDX", ReadBytes(root_ / "EXT.IDX").substr(0, 128 + 19 * 2 - 1));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string result;
    int status;
  } cases[] = {
      {"match", {index_, "DOG.ZIP"}, "D:\\DOGS\\\r\r\n", 0},
      {"lower case, arguments after the name", {index_, "dog.zip", "extra", "more"}, "D:\\DOGS\\\r\r\n", 0},
      {"64-character path", {index_, "README"}, std::string(64, 'R') + "\r\r\n", 0},
      {"no match", {index_, "CAT.ZIP"}, "No matches\r\n", 0},
      {"missing index", {(root_ / "NONE.IDX").string(), "DOG.ZIP"}, "No matches\r\n", 2},
      {"index cut short", {(root_ / "CUT.IDX").string(), "DOG.ZIP"}, "No matches\r\n", 2},
      {"index is a folder", {elsewhere_.string(), "DOG.ZIP"}, "No matches\r\n", 2},
      // Opened without waiting for a writer, and refused as no file.
      {"index is a FIFO", {(root_ / "FIFO.IDX").string(), "DOG.ZIP"}, "No matches\r\n", 2},
      {"index is a device", {"/dev/zero", "DOG.ZIP"}, "No matches\r\n", 2},
      {"extended index", {(root_ / "EXT.IDX").string(), "cat.zip"}, "No matches\r\n", 0},
      {"extended index cut short", {(root_ / "EXTCUT.IDX").string(), "cat.zip"}, "No matches\r\n", 2},
      {"after \"--\", an index path that starts with a dash", {"--", "-h", "DOG.ZIP"}, "No matches\r\n", 2},
      {"a file name that starts with a dash", {index_, "-h", "-V"}, "No matches\r\n", 0},
  };
  ASSERT_EQ(mkfifo((root_ / "FIFO.IDX").c_str(), 0600), 0);
  for (const auto& c : cases) {
    // An earlier answer, longer than any new one: nothing of it may stay.
    WriteBytes(Result(), std::string(300, 'X') + "\r\r\n");
    Outcome got = Run(c.args);
    EXPECT_EQ(got.out, "") << c.what;
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(ReadBytes(Result()), c.result) << c.what;
  }
}

TEST_F(PeekrowRun, ResultLandsBesideTheProgram) {
  const std::string prog_dir = prog_.string();
  struct Case {
    const char* what;
    std::string file;  // as handed to execvp
    fs::path cwd;
    std::string path_env;
  } cases[] = {
      {"relative path from another folder", "../prog/peekrow", elsewhere_, "/usr/bin:/bin"},
      {"bare name through PATH", "peekrow", elsewhere_, "/nonexistent:" + prog_dir + ":/usr/bin"},
      {"bare name through PATH, trailing slash", "peekrow", elsewhere_, prog_dir + "/"},
      {"from its own folder", "./peekrow", prog_, "/usr/bin:/bin"},
  };
  for (const auto& c : cases) {
    fs::remove(Result());
    Outcome got = Start(c.file, {c.file, index_, "README"}, c.cwd, c.path_env);
    EXPECT_EQ(got.status, 0) << c.what;
    EXPECT_EQ(ReadBytes(Result()), std::string(64, 'R') + "\r\r\n") << c.what;
    if (c.cwd != prog_) {
      EXPECT_FALSE(fs::exists(c.cwd / "RESULT.~~~")) << c.what;
    }
  }
}

// Started through a link in the splitter's folder, the answer is left there,
// beside the path it was started by, not beside the file the link names.
TEST_F(PeekrowRun, ResultLandsBesideALinkItWasStartedBy) {
  const fs::path tavrin = root_ / "tavrin";
  fs::create_directories(tavrin);
  fs::create_symlink(prog_ / "peekrow", tavrin / "peekrow");
  const std::string tavrin_dir = tavrin.string();
  struct Case {
    const char* what;
    std::string file;
    fs::path cwd;
    std::string path_env;
  } cases[] = {
      {"the link by its full path", tavrin_dir + "/peekrow", elsewhere_, "/usr/bin:/bin"},
      {"the link from its own folder", "./peekrow", tavrin, "/usr/bin:/bin"},
      {"the link by a relative path", "../tavrin/peekrow", elsewhere_, "/usr/bin:/bin"},
      {"the link through PATH", "peekrow", elsewhere_, "/nonexistent:" + tavrin_dir + ":/usr/bin"},
      {"the link through an empty PATH entry", "peekrow", tavrin, "/nonexistent::/usr/bin"},
  };
  for (const auto& c : cases) {
    fs::remove(Result());
    fs::remove(tavrin / "RESULT.~~~");
    Outcome got = Start(c.file, {c.file, index_, "DOG.ZIP"}, c.cwd, c.path_env);
    EXPECT_EQ(got.status, 0) << c.what;
    EXPECT_EQ(ReadBytes(tavrin / "RESULT.~~~"), "D:\\DOGS\\\r\r\n") << c.what;
    EXPECT_FALSE(fs::exists(Result())) << c.what;
    EXPECT_FALSE(fs::exists(elsewhere_ / "RESULT.~~~")) << c.what;
  }
}

// A link at RESULT.~~~ (planted by whoever can write the folder) is removed,
// never written through: the file it names keeps its bytes, a dangling one
// is not made.  As root, the folder and the link belong to nobody and the
// file named is root's own.
TEST_F(PeekrowRun, ALinkAtTheResultIsNeverFollowed) {
  const passwd* nobody = getpwnam("nobody");
  const bool as_root = geteuid() == 0 && nobody != nullptr;
  const fs::path victim = elsewhere_ / "victim";
  struct Case {
    const char* what;
    fs::path target;
  } cases[] = {
      {"a link to a file", victim},
      {"a dangling link", elsewhere_ / "absent"},
  };
  for (const auto& c : cases) {
    WriteBytes(victim, "root's own\n");
    fs::permissions(victim, fs::perms(0600));
    fs::remove(Result());
    fs::create_symlink(c.target, Result());
    if (as_root) {
      ASSERT_EQ(lchown(Result().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
      ASSERT_EQ(chown(prog_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    Outcome got = Run({index_, "DOG.ZIP"});
    EXPECT_EQ(got.status, 0) << c.what;
    EXPECT_FALSE(fs::is_symlink(Result())) << c.what;
    EXPECT_EQ(ReadBytes(Result()), "D:\\DOGS\\\r\r\n") << c.what;
    EXPECT_EQ(ReadBytes(victim), "root's own\n") << c.what;
    EXPECT_FALSE(fs::exists(elsewhere_ / "absent")) << c.what;
  }
}

TEST_F(PeekrowRun, AProgramPathOfAnyLength) {
  // Far longer than the 59 characters a DOS path buffer held.
  const fs::path deep = root_ / std::string(100, 'd') / std::string(100, 'e');
  fs::create_directories(deep);
  fs::copy_file(prog_ / "peekrow", deep / "peekrow");
  const std::string program = (deep / "peekrow").string();
  Outcome got = Start(program, {program, index_, "DOG.ZIP"}, elsewhere_, "/usr/bin:/bin");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(ReadBytes(deep / "RESULT.~~~"), "D:\\DOGS\\\r\r\n");
}

TEST_F(PeekrowRun, AResultHeldByAnotherRunIsNotTouched) {
  plat::File held;
  ASSERT_EQ(plat::OpenShared(Result().string(), plat::OpenFor::Create, plat::ShareMode::DenyReadWrite, held), 0);
  ASSERT_EQ(held.WriteAll("D:\\OTHER\\\r\r\n", 12), 0);
  Outcome got = Run({index_, "DOG.ZIP"});
  EXPECT_EQ(got.status, 3);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(ReadBytes(Result()), "D:\\OTHER\\\r\r\n");
  ASSERT_EQ(held.Close(), 0);

  got = Run({index_, "DOG.ZIP"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(ReadBytes(Result()), "D:\\DOGS\\\r\r\n");
}

TEST_F(PeekrowRun, TheIndexIsReadAlongsideOtherReadersButNotAWriter) {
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
    Outcome got = Run({index_, "DOG.ZIP"});
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(ReadBytes(Result()), c.result) << c.what;
  }
}

// What is not an option of peekrow's is refused as every program here
// refuses it: two lines on standard error, status 64, no usage note and no
// lookup.
TEST_F(PeekrowRun, UnknownOptionsAreRefused) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-v"}, "unknown option '-v'"},
      {{"-H"}, "unknown option '-H'"},
      {{"--HELP"}, "unknown option '--HELP'"},
      {{"-help"}, "unknown option '-e'"},
      {{"--version=1"}, "option '--version' takes no value"},
      {{"--bogus", "FILES.IDX", "DATA.ZIP"}, "unknown option '--bogus'"},
  };
  for (const auto& [args, why] : cases) {
    WriteBytes(Result(), "D:\\EARLIER\\\r\r\n");
    Outcome got = Run(args);
    EXPECT_EQ(got.status, 64) << why;
    EXPECT_EQ(got.out, "") << why;
    EXPECT_EQ(ReadBytes(Result()), "D:\\EARLIER\\\r\r\n") << why;
  }
}

TEST_F(PeekrowRun, HelpAndVersionAlone) {
  const std::string version = "peekrow " + std::string(plat::kVersion) + "\n";
  struct Case {
    const char* option;
    bool help;
  } cases[] = {{"-h", true}, {"--help", true}, {"--he", true}, {"-V", false}, {"--version", false}, {"--v", false}};
  for (const auto& c : cases) {
    WriteBytes(Result(), "D:\\EARLIER\\\r\r\n");
    Outcome got = Run({c.option});
    EXPECT_EQ(got.status, 0) << c.option;
    if (c.help) {
      EXPECT_EQ(got.out.rfind("Usage: peekrow index-path file-name\n", 0), 0u) << c.option << ": " << got.out;
      EXPECT_NE(got.out.find("DOSDRIVES"), std::string::npos) << c.option;
      EXPECT_EQ(got.out.find('\r'), std::string::npos) << c.option << ": host line ends";
    } else {
      EXPECT_EQ(got.out, version) << c.option;
    }
    EXPECT_EQ(ReadBytes(Result()), "D:\\EARLIER\\\r\r\n") << c.option;
  }
}

TEST_F(PeekrowRun, FindsADosIndexPathThroughDosDrives) {
  // The board's drive C in a host folder whose names are in other cases
  // than the board writes them; the index there in the extended layout.
  const fs::path drive_c = root_ / "drive_c";
  fs::create_directories(drive_c / "pcb" / "Index");
  WriteBytes(drive_c / "pcb" / "Index" / "conf0.IDX", lookup_test::IndexBuilder()
                                                          .Extended()
                                                          .Name("CAT", "ZIP", 1)
                                                          .Name("DOG", "ZIP", 0)
                                                          .Path("C:\\DOGS\\")
                                                          .Path("C:\\CATS\\")
                                                          .Bytes());
  const std::string mapped = "DOSDRIVES=C=" + drive_c.string();
  // The same map in a DOSBox configuration: the folder quoted, or from ~.
  const fs::path conf = root_ / "dosbox.conf";
  WriteBytes(conf, "[autoexec]\r\nmount c \"" + drive_c.string() + "\" -freesize 100\r\n");
  const fs::path home_conf = root_ / "home.conf";
  WriteBytes(home_conf, "[autoexec]\nmount d /media/cdrom -t cdrom\nmount c ~/drive_c\n");
  const fs::path bad_conf = root_ / "bad.conf";
  WriteBytes(bad_conf, "[autoexec]\nmount c\n");
  // A FIFO as the configuration is never waited on.
  const fs::path fifo_conf = root_ / "fifo.conf";
  ASSERT_EQ(mkfifo(fifo_conf.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string index;
    std::vector<std::string> env;
    std::string result;
    int status;
  } cases[] = {
      {"as the board names it", "C:\\PCB\\INDEX\\CONF0.IDX", {mapped}, "C:\\DOGS\\\r\r\n", 0},
      {"lower-case drive and names", "c:\\pcb\\index\\conf0.idx", {mapped}, "C:\\DOGS\\\r\r\n", 0},
      {"forward slashes", "C:/PCB/INDEX/CONF0.IDX", {mapped}, "C:\\DOGS\\\r\r\n", 0},
      {"mapped with a trailing slash, among others",
       "C:\\PCB\\INDEX\\CONF0.IDX",
       {"DOSDRIVES=D=/nonexistent;c=" + drive_c.string() + "/"},
       "C:\\DOGS\\\r\r\n",
       0},
      {"a host path beside the map", index_, {mapped}, "D:\\DOGS\\\r\r\n", 0},
      {"no such index on the drive", "C:\\PCB\\INDEX\\CONF9.IDX", {mapped}, "No matches\r\n", 2},
      {"drive not mapped", "D:\\PCB\\INDEX\\CONF0.IDX", {mapped}, "No matches\r\n", 2},
      {"no DOSDRIVES", "C:\\PCB\\INDEX\\CONF0.IDX", {}, "No matches\r\n", 2},
      {"DOSBOXCONF", "C:\\PCB\\INDEX\\CONF0.IDX", {"DOSBOXCONF=" + conf.string()}, "C:\\DOGS\\\r\r\n", 0},
      {"DOSBOXCONF with ~", "C:\\PCB\\INDEX\\CONF0.IDX",
       {"DOSBOXCONF=" + home_conf.string(), "HOME=" + root_.string()}, "C:\\DOGS\\\r\r\n", 0},
      {"DOSDRIVES wins over DOSBOXCONF", "C:\\PCB\\INDEX\\CONF0.IDX",
       {"DOSBOXCONF=" + conf.string(), "DOSDRIVES=C=/nonexistent"}, "No matches\r\n", 2},
      // A map that cannot be read leaves the index unknown: status 2, as
      // for an index that cannot be opened, and nothing printed.
      {"malformed DOSDRIVES", "C:\\PCB\\INDEX\\CONF0.IDX", {"DOSDRIVES=C:" + drive_c.string()},
       "No matches\r\n", 2},
      {"malformed entry beside a good one", "C:\\PCB\\INDEX\\CONF0.IDX",
       {mapped + ";D:/mnt/cd"}, "No matches\r\n", 2},
      {"DOSBOXCONF missing", "C:\\PCB\\INDEX\\CONF0.IDX", {"DOSBOXCONF=" + (root_ / "none.conf").string()},
       "No matches\r\n", 2},
      {"a mount line that cannot be read", "C:\\PCB\\INDEX\\CONF0.IDX", {"DOSBOXCONF=" + bad_conf.string()},
       "No matches\r\n", 2},
      {"DOSBOXCONF a FIFO", "C:\\PCB\\INDEX\\CONF0.IDX", {"DOSBOXCONF=" + fifo_conf.string()},
       "No matches\r\n", 2},
  };
  for (const auto& c : cases) {
    WriteBytes(Result(), std::string(300, 'X') + "\r\r\n");
    Outcome got = Run({c.index, "dog.zip"}, c.env);
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(got.out, "") << c.what;
    EXPECT_EQ(ReadBytes(Result()), c.result) << c.what;
  }
}
