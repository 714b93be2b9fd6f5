// peekrow: looks a file name up in PCBoard's file-name index for the splitter
// and leaves the directory, or "No matches", in RESULT.~~~ beside itself
// (beside the path it was started by, a link to it included).
//
//   peekrow index-path file-name
//   peekrow -h | --help | -V | --version   (and /? on Windows)
//
// The index path is the board's: a DOS path on a drive that DOSDRIVES maps
// is found in that drive's host folder.  A lookup prints nothing; how it
// went shows in the exit status.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lookup/index.h"
#include "lookup/result.h"
#include "platform/consoletext.h"
#include "platform/dirs.h"
#include "platform/environment.h"
#include "platform/dospath.h"
#include "platform/emulator.h"
#include "platform/options.h"
#include "platform/self.h"
#include "platform/share.h"
#include "platform/version.h"

namespace {

bool WriteConsole(std::string_view text) { return plat::PutText(stdout, text) == 0; }

// Replaces the result file with `bytes`, shut to everyone else while it is
// written; 0 or an errno value.  The file is made fresh: whatever stood
// under its name (a link too, never what it names) is removed first.
int WriteResult(const std::string& path, const std::string& bytes) {
  plat::File out;
  if (int err = plat::CreateFresh(path, plat::ShareMode::DenyReadWrite, out)) return err;
  if (int err = out.WriteAll(bytes.data(), bytes.size())) return err;
  return out.Close();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lookup;

  // Options first, as every program here reads them; the splitter's words
  // after the file name are ignored.
  plat::CommandLineRules rules;
  rules.max_operands = 2;
  rules.extra_ignored = true;
  rules.slash_help = plat::HostTakesSlashHelp();
  const plat::ParsedCommandLine cl = plat::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), {}, rules);
  if (!cl.error.empty()) {
    std::fputs(plat::RefusalText("peekrow", cl.error).c_str(), stderr);
    return plat::kUsageStatus;
  }
  if (cl.help) return WriteConsole(kHelpText) && std::fflush(stdout) == 0 ? 0 : 1;
  if (cl.version) {
    const std::string line = "peekrow " + std::string(plat::kVersion) + "\n";
    return WriteConsole(line) && std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (cl.operands.size() < 2) {
    bool shown = WriteConsole(kUsageFirst) && WriteConsole(kUsageSecond) && std::fflush(stdout) == 0;
    return (cl.operands.size() == 1 || !shown) ? kExitUsage : kExitLookupDone;
  }
  const std::string& index_path = cl.operands[0];
  const std::string& file_name = cl.operands[1];

  // A drive map that cannot be read leaves the index unknown: "No matches",
  // as for an index that cannot be opened.
  LookupResult found{Answer::BadIndex, {}};
  const plat::BoardSetup setup = plat::BoardSetupFromEnvironment(plat::EnvironmentVariable);
  if (!setup.error)
    if (auto index = OpenIndex(plat::HostPath(setup.drives, index_path))) found = FindFilePath(*index, file_name);

  const std::string path_list = plat::EnvironmentVariable("PATH").value_or("");
  const std::string result_path = ResultFolder(argv[0] != nullptr ? argv[0] : "", plat::CurrentDirectory(),
                                               path_list, plat::ProgramPath(argv[0])) +
                                  std::string(kResultName);
  if (WriteResult(result_path, TextModeBytes(ResultLine(found))) != 0) return kExitNoResult;
  return found.answer == Answer::BadIndex ? kExitBadIndex : kExitLookupDone;
}
