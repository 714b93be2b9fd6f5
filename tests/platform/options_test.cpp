// The command line as the three programs read it, case by case.
#include "platform/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Options of a program like mendrix, and one that takes a value.
constexpr plat::Option kOptions[] = {
    {'y', "yes"},
    {'n', "no"},
    {'n', "keep", false},
    {'c', "command", true, true},
    {'r', "remove", false},
};

// The parse as one line: h, V, each option with its value, the operands,
// or the error alone.
std::string Shown(const plat::ParsedCommandLine& cl) {
  // An error hides everything else, so error cases compare against the message alone.
  if (!cl.error.empty()) return "error: " + cl.error;
  std::string s;
  if (cl.help) s += "help ";
  if (cl.version) s += "version ";
  // The code, then "=value" only when there is a value, then a space. For example, {"--com=GO",
  // "-cX", "-c", "Y"} gives "c=GO c=X c=Y ".
  for (const auto& o : cl.options) s += std::string(1, o.code) + (o.value.empty() ? "" : "=" + o.value) + " ";
  for (const auto& op : cl.operands) s += "[" + op + "] ";
  return s;
}

// posix left empty means the POSIX result equals the Windows one; see the comparison in the loop.
struct Case {
  std::vector<std::string> args;
  std::string windows;  // with "/?" taken as help
  std::string posix = {};  // without; "" when the same
};

TEST(ReadCommandLine, Cases) {
  const Case cases[] = {
      {{}, ""},
      {{"-h"}, "help "},
      {{"--help"}, "help "},
      {{"--h"}, "help "},
      {{"-V"}, "version "},
      {{"--ver"}, "version "},
      {{"-yn"}, "y n "},
      {{"--ye", "--k", "--no"}, "y n n "},
      {{"--n"}, "n "},  // "no" and "keep"'s shared code: not ambiguous
      {{"--command=GO"}, "c=GO "},
      {{"--command", "GO"}, "c=GO "},
      {{"--com=GO", "-cX", "-c", "Y"}, "c=GO c=X c=Y "},
      {{"--command"}, "error: option '--command' needs a value"},
      {{"-c"}, "error: option '-c' needs a value"},
      {{"--remove"}, "r "},
      {{"-r"}, "error: unknown option '-r'"},  // long only
      {{"--re"}, "r "},
      {{"--bogus"}, "error: unknown option '--bogus'"},
      {{"--bogus=1"}, "error: unknown option '--bogus'"},
      {{"-x"}, "error: unknown option '-x'"},
      {{"-yx"}, "error: unknown option '-x'"},
      {{"--yes=1"}, "error: option '--yes' takes no value"},
      {{"--"}, ""},
      {{"-"}, "[-] "},
      {{"A"}, "[A] "},
      {{"A", "B"}, "error: extra operand 'B'"},
      {{"A", "-y"}, "error: extra operand '-y'"},  // options come first
      {{"--", "-y"}, "[-y] "},
      {{"-y", "--", "--", "x"}, "error: extra operand 'x'"},
      {{"/?"}, "help ", "[/?] "},
      {{"-y", "/?"}, "help y ", "y [/?] "},
      {{"A", "/?"}, "error: extra operand '/?'"},
      {{"--", "/?"}, "[/?] "},
  };
  // One operand is allowed, so a second one is reported as extra. The same rules object serves
  // every case, and only slash_help changes between the two runs.
  plat::CommandLineRules rules;
  rules.max_operands = 1;
  for (const Case& c : cases) {
    std::string words;
    for (const auto& a : c.args) words += a + " ";
    // Each case is read twice: once with "/?" as help, then once with it as a plain word. This is
    // why "/?" becomes the operand "[/?]" on POSIX.
    rules.slash_help = true;
    EXPECT_EQ(Shown(plat::ReadCommandLine(c.args, kOptions, rules)), c.windows) << "Windows: " << words;
    rules.slash_help = false;
    // Falls back to the Windows expectation when the case gives no separate POSIX one.
    EXPECT_EQ(Shown(plat::ReadCommandLine(c.args, kOptions, rules)), c.posix.empty() ? c.windows : c.posix)
        << "POSIX: " << words;
  }
}

TEST(ReadCommandLine, AmbiguousStartsAndExtraOperands) {
  // "--al" is a prefix of both long names and so is ambiguous. "--alph" fits only "alpha".
  constexpr plat::Option kTwo[] = {{'a', "alpha"}, {'b', "alps"}};
  plat::CommandLineRules rules;
  EXPECT_EQ(Shown(plat::ReadCommandLine({"--al"}, kTwo, rules)), "error: option '--al' is ambiguous");
  EXPECT_EQ(Shown(plat::ReadCommandLine({"--alph"}, kTwo, rules)), "a ");
  // With default rules the expected result shows that no operand is accepted.
  EXPECT_EQ(Shown(plat::ReadCommandLine({"x"}, kTwo, rules)), "error: extra operand 'x'");
  rules.max_operands = 2;
  // Words past the second operand are dropped unread, so the trailing "-h" neither asks for help
  // nor raises an error.
  rules.extra_ignored = true;
  EXPECT_EQ(Shown(plat::ReadCommandLine({"i", "f", "more", "-h"}, kTwo, rules)), "[i] [f] ");
}

TEST(ReadCommandLine, TheHostSaysWhetherSlashQuestionIsHelp) {
#ifdef _WIN32
  EXPECT_TRUE(plat::HostTakesSlashHelp());
#else
  EXPECT_FALSE(plat::HostTakesSlashHelp());
#endif
}

TEST(RefusalText, TwoLines) {
  // The reason on one line, then a hint naming the program's --help.
  EXPECT_EQ(plat::RefusalText("mendrix", "unknown option '--x'"),
            "mendrix: unknown option '--x'\nTry 'mendrix --help'.\n");
}

}  // namespace
