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

// One convention for the three: help and version on standard output with
// status 0 (long names cut to any unambiguous start), and a refused command
// line as two lines on standard error, status 64, no help text.  Every
// answer comes before anything else is touched.
struct ArgumentCase {
  std::vector<std::string> args;
  int status;
  std::string out_begins;  // what standard output starts with ("{P}" is the program's name)
  std::string err;         // standard error, whole
};

std::string Named(std::string text, const std::string& name) {
  for (std::size_t at; (at = text.find("{P}")) != std::string::npos;) text.replace(at, 3, name);
  return text;
}

const std::vector<ArgumentCase> kEveryonesArguments = {
    {{"-h"}, 0, "Usage: {P} ", ""},
    {{"--help"}, 0, "Usage: {P} ", ""},
    {{"--he"}, 0, "Usage: {P} ", ""},
    {{"-V"}, 0, std::string("{P} ") + plat::kVersion + "\n", ""},
    {{"--version"}, 0, std::string("{P} ") + plat::kVersion + "\n", ""},
    {{"--vers"}, 0, std::string("{P} ") + plat::kVersion + "\n", ""},
    {{"--bogus"}, 64, "", "{P}: unknown option '--bogus'\nTry '{P} --help'.\n"},
    {{"-x"}, 64, "", "{P}: unknown option '-x'\nTry '{P} --help'.\n"},
    {{"-hx"}, 64, "", "{P}: unknown option '-x'\nTry '{P} --help'.\n"},
    {{"--help", "--bogus"}, 64, "", "{P}: unknown option '--bogus'\nTry '{P} --help'.\n"},
    {{"--help=1"}, 64, "", "{P}: option '--help' takes no value\nTry '{P} --help'.\n"},
};

// vanstow's own options: each wrong command line is refused without a
// terminal and before anything is touched.
const std::string kTry = "\nTry 'vanstow --help'.\n";
const std::vector<ArgumentCase> kVanstowArguments = {
    {{"-y", "--remove", "-h"}, 0, "Usage: vanstow ", ""},
    {{"--yes=1"}, 64, "", "vanstow: option '--yes' takes no value" + kTry},
    {{"C:\\PCB\\PCBOARD.DAT"}, 64, "", "vanstow: the PCBOARD.DAT operand goes with --yes" + kTry},
    {{"--remove", "PCBOARD.DAT"}, 64, "", "vanstow: the PCBOARD.DAT operand goes with --yes" + kTry},
    {{"-"}, 64, "", "vanstow: the PCBOARD.DAT operand goes with --yes" + kTry},
    {{"--", "-h"}, 64, "", "vanstow: the PCBOARD.DAT operand goes with --yes" + kTry},
    {{"/?"}, 64, "", "vanstow: the PCBOARD.DAT operand goes with --yes" + kTry},  // a name here, help on Windows
    {{"-y", "A.DAT", "B.DAT"}, 64, "", "vanstow: extra operand 'B.DAT'" + kTry},
    {{"extra", "--help"}, 64, "", "vanstow: extra operand '--help'" + kTry},  // options come first
    {{"--command=GET"}, 64, "", "vanstow: --command and --no-command go with --yes" + kTry},
    {{"--no-command"}, 64, "", "vanstow: --command and --no-command go with --yes" + kTry},
    {{"--no"}, 64, "", "vanstow: --command and --no-command go with --yes" + kTry},  // cut short
    {{"-y", "--remove", "--no-command"}, 64, "", "vanstow: --command and --no-command do not go with --remove" + kTry},
    {{"-y", "--rem", "--no-c"}, 64, "", "vanstow: --command and --no-command do not go with --remove" + kTry},
    {{"-y", "--command=A", "--no-command"}, 64, "",
     "vanstow: the command is told only once (--command or --no-command)" + kTry},
    {{"-y", "--command"}, 64, "", "vanstow: option '--command' needs a value" + kTry},
    {{"-y", "--command="}, 64, "", "vanstow: invalid command name '': it has 1 to 8 characters and no blanks" + kTry},
    {{"-y", "--command=TOOLONGER"}, 64, "",
     "vanstow: invalid command name 'TOOLONGER': it has 1 to 8 characters and no blanks" + kTry},
    {{"-y", "--command", "A B"}, 64, "",
     "vanstow: invalid command name 'A B': it has 1 to 8 characters and no blanks" + kTry},
    {{"-r"}, 64, "", "vanstow: unknown option '-r'" + kTry},  // --remove has no short form
};

void ExpectAnswer(const Program& p, const ArgumentCase& c) {
  Scratch dir;
  std::vector<std::string> argv = {p.built};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  RunResult r = RunIn(dir.path(), argv);
  std::string out_begins = Named(c.out_begins, p.name), err = Named(c.err, p.name);
  SCOPED_TRACE(p.name + " " + c.args[0] + "\nstdout: " + r.out + "\nstderr: " + r.err);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out.substr(0, out_begins.size()), out_begins);
  if (out_begins.empty()) {
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(r.err, err);
  EXPECT_TRUE(FilesUnder(dir.path()).empty());
}

class ArgumentsTest : public testing::TestWithParam<Program> {};

TEST_P(ArgumentsTest, OneConventionForEveryProgram) {
  for (const ArgumentCase& c : kEveryonesArguments) ExpectAnswer(GetParam(), c);
}

INSTANTIATE_TEST_SUITE_P(Programs, ArgumentsTest, testing::ValuesIn(kPrograms),
                         [](const auto& row) { return row.param.name; });

TEST(VanstowArguments, RefusedBeforeAnythingIsTouched) {
  for (const ArgumentCase& c : kVanstowArguments) ExpectAnswer(kPrograms[2], c);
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
