// The programs' own answers about themselves: --version everywhere, and
// vanstow's few arguments, all answered before anything else is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/version.h"
#include "shipped.h"
#include "support/process.h"

namespace shipped {

namespace fs = std::filesystem;
using namespace support;  // scratch folders and runs

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "<name> <version>" on the first line of standard output, nothing on
// standard error, status 0, and the folder it ran in left as it was.
void ExpectVersion(const std::string& name, const std::string& program, const std::string& flag) {
  Scratch dir;
  RunResult r = RunIn(dir.path(), {program, flag});
  SCOPED_TRACE(name + " " + flag + "\nstdout: " + r.out + "\nstderr: " + r.err);
  EXPECT_EQ(r.status, 0);
  std::string line = FirstLine(r.out);
  EXPECT_EQ(Lower(line).rfind(name + " ", 0), 0u) << line;
  EXPECT_TRUE(line.size() > std::string(plat::kVersion).size() &&
              line.ends_with(std::string(" ") + plat::kVersion))
      << line;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(FilesUnder(dir.path()).empty());
}

class VersionTest : public testing::TestWithParam<Program> {};

TEST_P(VersionTest, PrintsTheProjectVersion) {
  const Program& p = GetParam();
  for (const char* flag : {"--version", "-V"}) ExpectVersion(p.name, p.built, flag);
}

INSTANTIATE_TEST_SUITE_P(Programs, VersionTest, testing::ValuesIn(kPrograms),
                         [](const auto& row) { return row.param.name; });

// vanstow's options; each wrong command line is refused without a terminal
// and before anything is touched (the tests run it with none, where the
// installation itself fails).
const std::string kUsage =
    "usage: vanstow [--remove]\n"
    "       vanstow -y [--command=NAME | --no-command] [PCBOARD.DAT]\n"
    "       vanstow -y --remove [PCBOARD.DAT]\n"
    "       vanstow -h | -V\n";
const std::string kTry = "\nTry 'vanstow --help'.\n";

struct ArgumentCase {
  std::vector<std::string> args;
  int status;
  std::string out_begins;  // what standard output starts with
  std::string err;         // standard error, whole
};

TEST(VanstowArguments, AnsweredBeforeTheTerminal) {
  const std::string version = std::string("vanstow ") + plat::kVersion + "\n";
  const std::vector<ArgumentCase> cases = {
      {{"-h"}, 0, kUsage + "\nInstalls Tavrin", ""},
      {{"--help"}, 0, kUsage + "\nInstalls Tavrin", ""},
      {{"--help", "extra"}, 0, kUsage, ""},
      {{"extra", "--help"}, 0, kUsage, ""},
      {{"-y", "--remove", "-h"}, 0, kUsage, ""},
      {{"-V"}, 0, version, ""},
      {{"--version"}, 0, version, ""},
      {{"-x"}, 64, "", "vanstow: unknown option '-x'" + kTry},
      {{"--versio"}, 64, "", "vanstow: unknown option '--versio'" + kTry},
      {{"-hV"}, 64, "", "vanstow: unknown option '-hV'" + kTry},
      {{"--yes=1"}, 64, "", "vanstow: unknown option '--yes=1'" + kTry},
      {{"C:\\PCB\\PCBOARD.DAT"}, 64, "", "vanstow: the PCBOARD.DAT operand goes with --yes" + kTry},
      {{"--remove", "PCBOARD.DAT"}, 64, "", "vanstow: the PCBOARD.DAT operand goes with --yes" + kTry},
      {{"-"}, 64, "", "vanstow: the PCBOARD.DAT operand goes with --yes" + kTry},
      {{"--", "-h"}, 64, "", "vanstow: the PCBOARD.DAT operand goes with --yes" + kTry},
      {{"-y", "A.DAT", "B.DAT"}, 64, "", "vanstow: unexpected argument 'B.DAT'" + kTry},
      {{"--command=GET"}, 64, "", "vanstow: --command and --no-command go with --yes" + kTry},
      {{"--no-command"}, 64, "", "vanstow: --command and --no-command go with --yes" + kTry},
      {{"-y", "--remove", "--no-command"}, 64, "", "vanstow: --command and --no-command do not go with --remove" + kTry},
      {{"-y", "--command=A", "--no-command"}, 64, "",
       "vanstow: the command is told only once (--command or --no-command)" + kTry},
      {{"-y", "--command"}, 64, "", "vanstow: option '--command' requires an argument" + kTry},
      {{"-y", "--command="}, 64, "", "vanstow: invalid command name '': it has 1 to 8 characters and no blanks" + kTry},
      {{"-y", "--command=TOOLONGER"}, 64, "",
       "vanstow: invalid command name 'TOOLONGER': it has 1 to 8 characters and no blanks" + kTry},
      {{"-y", "--command", "A B"}, 64, "",
       "vanstow: invalid command name 'A B': it has 1 to 8 characters and no blanks" + kTry},
  };
  for (const ArgumentCase& c : cases) {
    Scratch dir;
    std::vector<std::string> argv = {VANSTOW_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult r = RunIn(dir.path(), argv);
    SCOPED_TRACE(c.args[0] + "\nstdout: " + r.out + "\nstderr: " + r.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.substr(0, c.out_begins.size()), c.out_begins);
    if (c.out_begins.empty()) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(FilesUnder(dir.path()).empty());
  }
}

// Without arguments (or with only "--") the run goes on as it always has:
// here, with no terminal, to its error and status 1.
TEST(VanstowArguments, NoneGoesOnToTheInstallation) {
  Scratch dir;
  RunResult bare = RunIn(dir.path(), {VANSTOW_PROGRAM});
  RunResult dashes = RunIn(dir.path(), {VANSTOW_PROGRAM, "--"});
  EXPECT_EQ(bare.status, 1);
  EXPECT_NE((bare.out + bare.err).find("Error!  "), std::string::npos) << bare.out << bare.err;
  EXPECT_EQ(dashes.status, bare.status);
  EXPECT_EQ(dashes.out, bare.out);
  EXPECT_EQ(dashes.err, bare.err);
}

}  // namespace
}  // namespace shipped
