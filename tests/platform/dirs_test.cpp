/*
 * Checks the plat directory helpers against a real folder that the fixture creates uniquely under
 * the system temp directory before each test and deletes with its contents afterwards. P turns a
 * relative name into the full path handed to plat. Write and Read use the standard library
 * directly, so the results are checked independently of plat. Names are often given in a different
 * case from the one on disk, and the helpers return 0 on success or an errno value.
 */
#include "platform/dirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>

namespace fs = std::filesystem;

namespace {

class DirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "dirsXXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the buffer itself, so root_ is taken from templ only after
    // the call. A fatal failure here stops the test before its body runs.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string P(const std::string& rel) const { return (root_ / rel).string(); }
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before any
  // plat call reads the file.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel, std::ios::binary) << text; }
  std::string Read(const std::string& rel) {
    std::ifstream in(root_ / rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path root_;
};

TEST_F(DirsTest, PresenceCountsFilesAndFoldersInAnyCase) {
  Write("File.Dat", "x");
  fs::create_directory(root_ / "Sub");
  EXPECT_TRUE(plat::PathExists(P("File.Dat")));
  EXPECT_TRUE(plat::PathExists(P("FILE.DAT")));
  EXPECT_TRUE(plat::PathExists(P("sub")));
  EXPECT_FALSE(plat::PathExists(P("none")));
  EXPECT_TRUE(plat::IsDirectory(P("SUB")));
  EXPECT_FALSE(plat::IsDirectory(P("file.dat")));
}

TEST_F(DirsTest, MakeDirectoryReportsFailure) {
  EXPECT_EQ(plat::MakeDirectory(P("new")), 0);
  EXPECT_TRUE(fs::is_directory(root_ / "new"));
  // A second call on an existing folder gives EEXIST. A missing parent gives ENOENT and is not
  // created.
  EXPECT_EQ(plat::MakeDirectory(P("new")), EEXIST);
  EXPECT_EQ(plat::MakeDirectory(P("no/such")), ENOENT);
}

// A folder goes only while it is empty (a hidden file counts); its name is
// matched regardless of case; what holds anything stays as it is.
TEST_F(DirsTest, RemoveEmptyDirectoryOnlyWhenEmpty) {
  fs::create_directory(root_ / "Empty");
  fs::create_directory(root_ / "full");
  fs::create_directory(root_ / "hidden");
  fs::create_directory(root_ / "nested");
  fs::create_directory(root_ / "nested" / "inner");
  Write("full/BIG.ZIP", "x");
  Write("hidden/.keep", "");
  Write("plain", "a file");
  EXPECT_TRUE(plat::IsEmptyDirectory(P("EMPTY")));
  EXPECT_FALSE(plat::IsEmptyDirectory(P("full")));
  EXPECT_FALSE(plat::IsEmptyDirectory(P("hidden")));
  EXPECT_FALSE(plat::IsEmptyDirectory(P("nested")));
  EXPECT_FALSE(plat::IsEmptyDirectory(P("plain")));
  EXPECT_FALSE(plat::IsEmptyDirectory(P("none")));

  EXPECT_EQ(plat::RemoveEmptyDirectory(P("full")), ENOTEMPTY);
  EXPECT_EQ(plat::RemoveEmptyDirectory(P("hidden")), ENOTEMPTY);
  EXPECT_EQ(plat::RemoveEmptyDirectory(P("nested")), ENOTEMPTY);
  EXPECT_EQ(Read("full/BIG.ZIP"), "x");
  EXPECT_TRUE(fs::exists(root_ / "hidden/.keep"));
  EXPECT_TRUE(fs::is_directory(root_ / "nested/inner"));
  EXPECT_EQ(plat::RemoveEmptyDirectory(P("EMPTY")), 0);
  EXPECT_FALSE(fs::exists(root_ / "Empty"));
  EXPECT_EQ(plat::RemoveEmptyDirectory(P("none")), ENOENT);
  // For a plain file only a nonzero error is required, and the file must survive.
  EXPECT_NE(plat::RemoveEmptyDirectory(P("plain")), 0);
  EXPECT_EQ(Read("plain"), "a file");
}

TEST_F(DirsTest, RenameReplacesAndResolvesTheSource) {
  Write("list.lst", "old");
  Write("LIST.BAK", "stale");
  // The source is named in capitals but found as list.lst, and the existing LIST.BAK is
  // overwritten, not reported.
  EXPECT_EQ(plat::RenameFile(P("LIST.LST"), P("LIST.BAK")), 0);
  EXPECT_EQ(Read("LIST.BAK"), "old");
  EXPECT_FALSE(fs::exists(root_ / "list.lst"));
  EXPECT_EQ(plat::RenameFile(P("gone"), P("x")), ENOENT);
}

TEST_F(DirsTest, TruncateCutsAWrittenFileBack) {
  Write("f", "0123456789");
  plat::File f;
  ASSERT_EQ(plat::OpenExisting(P("f"), f), 0);
  plat::File rw(::open(P("f").c_str(), O_RDWR));
  ASSERT_TRUE(rw.is_open());
  // f stays open on the same file throughout. Truncate(4), through the File built from a raw
  // descriptor, keeps bytes 0 to 3.
  EXPECT_EQ(rw.Truncate(4), 0);
  EXPECT_EQ(Read("f"), "0123");
}

TEST_F(DirsTest, CurrentDirectoryIsAbsolute) {
  auto cwd = plat::CurrentDirectory();
  ASSERT_FALSE(cwd.empty());
  EXPECT_TRUE(fs::path(cwd).is_absolute()) << cwd;
  EXPECT_EQ(fs::path(cwd), fs::current_path());
}

}  // namespace
