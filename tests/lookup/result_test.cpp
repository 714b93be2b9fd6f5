#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "lookup/result.h"
#include "platform/self.h"

using lookup::Answer;
using lookup::LookupResult;

TEST(ResultBytes, HoldExactlyOneLineInEitherForm) {
  struct Case {
    Answer answer;
    const char* path;
    const char* bytes;
  } cases[] = {
      {Answer::Path, "C:\\FILES\\", "C:\\FILES\\\r\r\n"},
      {Answer::NoMatch, "", "No matches\r\n"},
      {Answer::BadIndex, "", "No matches\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lookup::TextModeBytes(lookup::ResultLine(LookupResult{c.answer, c.path})), c.bytes) << c.path;
  }
  const std::string longest(64, 'P');
  EXPECT_EQ(lookup::TextModeBytes(lookup::ResultLine(LookupResult{Answer::Path, longest})), longest + "\r\r\n");
}

TEST(TextModeBytes, TurnsEveryLineFeedIntoCrLf) {
  EXPECT_EQ(lookup::TextModeBytes(""), "");
  EXPECT_EQ(lookup::TextModeBytes("a\nb\n\n"), "a\r\nb\r\n\r\n");
  EXPECT_EQ(lookup::TextModeBytes("\r\r"), "\r\r");
}

// The answer goes beside the path the program was started by: argument 0
// taken from the current folder, or a bare name found along PATH (an empty
// entry being the current folder); a path that names another file than the
// running program does not count, and the program's own folder is taken.
// The program has a second name (a hard link) in tav/, as a link in the
// splitter's folder gives it.
TEST(ResultFolder, TheFolderOfThePathItWasStartedBy) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("resultfolder-" + std::to_string(std::random_device{}()));
  for (const char* folder : {"prog", "tav", "other"}) fs::create_directories(root / folder);
  std::ofstream(root / "prog" / "peekrow") << "the program";
  std::ofstream(root / "other" / "peekrow") << "another file";
  fs::create_hard_link(root / "prog" / "peekrow", root / "tav" / "peekrow");
  const std::string program = (root / "prog" / "peekrow").string();
  const std::string sep(1, plat::kPathListSeparator);
  struct Case {
    const char* what;
    std::string invoked, cwd, path_list;
    fs::path folder;
  } cases[] = {
      {"relative path", "tav/peekrow", root.string(), "", root / "tav"},
      {"absolute path", (root / "tav" / "peekrow").string(), (root / "other").string(), "", root / "tav"},
      {"bare name through an empty PATH entry", "peekrow", (root / "tav").string(), sep + (root / "prog").string(),
       root / "tav"},
      {"bare name through PATH", "peekrow", root.string(), (root / "tav").string(), root / "tav"},
      {"bare name found nowhere", "peekrow", root.string(), (root / "none").string(), root / "prog"},
      {"a path to another file", "other/peekrow", root.string(), "", root / "prog"},
      {"a bare name that finds another file first", "peekrow", root.string(),
       (root / "other").string() + sep + (root / "tav").string(), root / "prog"},
  };
  for (const auto& c : cases) {
    const std::string folder = lookup::ResultFolder(c.invoked, c.cwd, c.path_list, program);
    ASSERT_FALSE(folder.empty()) << c.what;
    EXPECT_TRUE(folder.back() == '/' || folder.back() == '\\') << c.what << ": " << folder;
    EXPECT_EQ(fs::path(folder).lexically_normal(), (c.folder / "").lexically_normal()) << c.what;
  }
  fs::remove_all(root);
}
