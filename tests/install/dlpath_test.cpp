/*
 * Checks how the installer adds its DOWNLOAD folder to the board's download path list: how the
 * entry is spelled, the backup's name, the presence test and the rewrite on strings, the removal
 * that undoes the rewrite, and UpdateDownloadList on files behind a mapped drive C. A single
 * table, kListCases, drives the string tests, the removal test and the file test, so each row
 * gives both the list found and the list left. UpdateDownloadList reads st.download_list and
 * st.download, writes the entry back into st.download, and sets st.download_added only when it
 * adds a line.
 */
#include "install/dlpath.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "install/config.h"
#include "platform/files.h"
#include "scratch.h"

namespace {

using install::InstallState;
using testing_install::Scratch;

// This is the form DownloadEntry gives for C:\DOORS\DOWNLOAD, and every table row is matched
// against it.
const std::string kEntry = "C:\\DOORS\\DOWNLOAD\\";

std::string Message(const install::Failure& f) { return install::FormatMessage(f.format, f.arg); }

// A separator is added only when it is missing, and it is the kind the path already uses: a
// backslash for a DOS path, a slash for a host path.
TEST(DownloadEntry, EndsInTheBoardsSeparator) {
  EXPECT_EQ(install::DownloadEntry("C:\\DOORS\\DOWNLOAD"), kEntry);
  EXPECT_EQ(install::DownloadEntry(kEntry), kEntry);
  EXPECT_EQ(install::DownloadEntry("/srv/tavrin/DOWNLOAD"), "/srv/tavrin/DOWNLOAD/");
  EXPECT_EQ(install::DownloadEntry("/srv/tavrin/DOWNLOAD/"), "/srv/tavrin/DOWNLOAD/");
}

// The last four characters are replaced by ".BAK" whatever they are, so "C:\PCB\DLPATH" loses
// "PATH" and becomes "C:\PCB\DL.BAK". Fewer than four characters give nullopt.
TEST(BackupPath, ReplacesTheLastFourCharacters) {
  EXPECT_EQ(install::BackupPath("C:\\PCB\\DLPATH.LST"), "C:\\PCB\\DLPATH.BAK");
  EXPECT_EQ(install::BackupPath("C:\\PCB\\DLPATH"), "C:\\PCB\\DL.BAK");
  EXPECT_EQ(install::BackupPath("ABCD"), ".BAK");
  EXPECT_EQ(install::BackupPath("ABC"), std::nullopt);
  EXPECT_EQ(install::BackupPath(""), std::nullopt);
}

// The list as found, and the list the installer leaves ("" when it must be
// left untouched, with no backup made).
struct ListCase {
  const char* what;
  std::string old_list;
  std::string new_list;
};

// The line is 154 characters: "C:\", 150 P's and a backslash. It checks that long lines are
// neither cut nor split.
const std::string kLongLine = "C:\\" + std::string(150, 'P') + "\\";

// The entry counts as present in other case, without its drive, or with trailing blanks, but not
// without its trailing backslash. When added, it goes before the first line that starts with %, or
// else at the end. Lines written back lose trailing blanks, empty lines are dropped, and every
// line ends in CR LF.
const ListCase kListCases[] = {
    {"present as is", "C:\\A\\\r\nC:\\DOORS\\DOWNLOAD\\\r\n", ""},
    {"present in other case", "c:\\doors\\Download\\\r\n%C:\\X.LST\r\n", ""},
    {"present without its drive", "\\DOORS\\DOWNLOAD\\\r\n", ""},
    {"present with trailing blanks", "C:\\DOORS\\DOWNLOAD\\   \r\n", ""},
    {"present after a long line", kLongLine + "\r\nC:\\DOORS\\DOWNLOAD\\\r\n", ""},
    {"without the trailing backslash", "C:\\DOORS\\DOWNLOAD\r\n",
     "C:\\DOORS\\DOWNLOAD\r\nC:\\DOORS\\DOWNLOAD\\\r\n"},
    {"paths only", "C:\\A\\\r\nD:\\B\\\r\n", "C:\\A\\\r\nD:\\B\\\r\nC:\\DOORS\\DOWNLOAD\\\r\n"},
    {"empty list", "", "C:\\DOORS\\DOWNLOAD\\\r\n"},
    {"before the first % line", "C:\\A\\\r\n%C:\\PCB\\MORE.LST\r\nD:\\B\\\r\n%C:\\PCB\\LAST.LST\r\n",
     "C:\\A\\\r\nC:\\DOORS\\DOWNLOAD\\\r\n%C:\\PCB\\MORE.LST\r\nD:\\B\\\r\n%C:\\PCB\\LAST.LST\r\n"},
    {"a blank before % makes an ordinary line", " %C:\\A.LST\r\n", " %C:\\A.LST\r\nC:\\DOORS\\DOWNLOAD\\\r\n"},
    {"% line first, trailing blanks dropped", "%C:\\A.LST  \r\n", "C:\\DOORS\\DOWNLOAD\\\r\n%C:\\A.LST\r\n"},
    {"empty lines and trailing blanks dropped, leading blanks kept", "  C:\\A\\  \n\n\r\n   \r\nD:\\B\\\t\r\n",
     "  C:\\A\\\r\nD:\\B\\\t\r\nC:\\DOORS\\DOWNLOAD\\\r\n"},
    {"long lines carried whole", kLongLine + "\r\n%" + kLongLine + "\r\n",
     kLongLine + "\r\nC:\\DOORS\\DOWNLOAD\\\r\n%" + kLongLine + "\r\n"},
    {"character 26 ends the list", "C:\\A\\\r\n\x1aJUNK\r\n", "C:\\A\\\r\nC:\\DOORS\\DOWNLOAD\\\r\n"},
};

// An empty new_list marks a row where the entry is already present, so only the other rows are
// rewritten.
TEST(DownloadList, PresenceAndRewrite) {
  for (const auto& c : kListCases) {
    bool present = c.new_list.empty();
    EXPECT_EQ(install::HasDownloadEntry(c.old_list, kEntry), present) << c.what;
    if (!present) {
      EXPECT_EQ(install::RewriteDownloadList(c.old_list, kEntry), c.new_list) << c.what;
    }
  }
  // A host path has no drive letter to leave out.
  EXPECT_FALSE(install::HasDownloadEntry("rv/tavrin/DOWNLOAD/\r\n", "/srv/tavrin/DOWNLOAD/"));
  // Only a drive is ever left out of the entry. Dropping the first two characters of a host path,
  // as in "rv/...", is no match, while the full host path matches.
  EXPECT_TRUE(install::HasDownloadEntry("/srv/tavrin/DOWNLOAD/\r\n", "/srv/tavrin/DOWNLOAD/"));
}

// A removal takes back what the rewrite added: the list rewritten again
// without the entry is the old one as the rewrite writes lines (trimmed, the
// empty ones dropped, CR LF); every line that names the entry goes, however
// it names it, and nothing else does.
TEST(DownloadList, EntryTakenOut) {
  // Lines are written the way the rewrite writes them: each trimmed by TrimLineEnd, the empty ones
  // dropped, and each ended with CR LF.
  auto normal = [](const std::string& list) {
    std::string out;
    for (auto line : install::DosTextLines(list)) {
      install::TrimLineEnd(line);
      if (!line.empty()) out += line + "\r\n";
    }
    return out;
  };
  for (const auto& c : kListCases) {
    // Rows where nothing was added have nothing to take back.
    if (c.new_list.empty()) continue;
    // The result equals normal(old_list) rather than old_list itself, because the rewrite had
    // already trimmed the lines and dropped the empty ones.
    EXPECT_EQ(install::WithoutDownloadEntry(c.new_list, kEntry), normal(c.old_list)) << c.what;
  }
  const struct {
    const char* what;
    std::string list, left;
  } cases[] = {
      {"every spelling of the entry", "c:\\doors\\download\\\r\nC:\\A\\\r\n\\DOORS\\DOWNLOAD\\  \r\n%C:\\X.LST\r\n",
       "C:\\A\\\r\n%C:\\X.LST\r\n"},
      {"without its backslash it is another folder", "C:\\DOORS\\DOWNLOAD\r\n", "C:\\DOORS\\DOWNLOAD\r\n"},
      {"a blank before it makes another line", " C:\\DOORS\\DOWNLOAD\\\r\n", " C:\\DOORS\\DOWNLOAD\\\r\n"},
      {"only the entry", "C:\\DOORS\\DOWNLOAD\\\r\n", ""},
  };
  // Every spelling that counts as present is removed. A line without the trailing backslash, or
  // with a blank in front, names another folder and stays.
  for (const auto& c : cases) EXPECT_EQ(install::WithoutDownloadEntry(c.list, kEntry), c.left) << c.what;
}

// The same table on the board's files: the new list and its backup byte for
// byte, the DOWNLOAD path and the flag for the summary.
TEST(DownloadList, OnTheBoardsFiles) {
  for (const auto& c : kListCases) {
    Scratch s;
    auto drives = plat::ParseDriveMap("C=" + s.Path("c"));
    s.Write("c/PCB/DLPATH.LST", c.old_list);
    // The old backup exists only under its lower-case name. The expectations below require that
    // this file is overwritten and that no DLPATH.BAK appears.
    s.Write("c/PCB/dlpath.bak", "an old backup\r\n");
    InstallState st;
    // The list path is given in lower case while the host file is DLPATH.LST, so the lookup must
    // not depend on case.
    st.download_list = "C:\\pcb\\dlpath.lst";
    st.download = "C:\\DOORS\\DOWNLOAD";
    auto failure = install::UpdateDownloadList(drives, st);
    ASSERT_FALSE(failure) << c.what << ": " << Message(*failure);
    // st.download comes back in its entry form, with the trailing backslash.
    EXPECT_EQ(st.download, kEntry) << c.what;
    bool present = c.new_list.empty();
    EXPECT_EQ(st.download_added, !present) << c.what;
    EXPECT_EQ(s.Read("c/PCB/DLPATH.LST"), present ? c.old_list : c.new_list) << c.what;
    // When the entry is already present, the earlier backup is left alone; otherwise it holds the
    // old list byte for byte.
    EXPECT_EQ(s.Read("c/PCB/dlpath.bak"), present ? "an old backup\r\n" : c.old_list) << c.what;
    EXPECT_FALSE(s.Exists("c/PCB/DLPATH.BAK")) << c.what;  // the old backup's name was reused
  }
}

// Each case fails in a different place, and in every case DLPATH.LST keeps its old bytes and
// download_added stays false.
TEST(DownloadList, FailuresLeaveTheListWhole) {
  const std::string old_list = "C:\\A\\\r\n";
  struct Case {
    const char* what;
    std::string list_path;
    void (*arrange)(const Scratch&);
    std::string message;
  };
  const Case cases[] = {
      {"list missing", "C:\\PCB\\NONE.LST", [](const Scratch&) {},
       "Error!  Could not open C:\\PCB\\NONE.LST\r\n  tried $C/PCB/NONE.LST: No such file or directory\r\n\n"},
      {"backup cannot be made", "C:\\PCB\\DLPATH.LST",
       [](const Scratch& s) { s.Write("c/PCB/DLPATH.BAK/keep", "a folder in the way"); },
       "Error!  Could not open C:\\PCB\\DLPATH.BAK: " + plat::ErrorText(EISDIR) + "\r\n\n"},
      {"list path too short for .BAK", "C:A", [](const Scratch& s) { s.Write("c/A", "C:\\A\\\r\n"); },
       "Error!  C:A is too short a name for the download path list\r\n\n"},
  };
  for (const auto& c : cases) {
    Scratch s;
    auto drives = plat::ParseDriveMap("C=" + s.Path("c"));
    s.Write("c/PCB/DLPATH.LST", old_list);
    c.arrange(s);
    InstallState st;
    st.download_list = c.list_path;
    st.download = "C:\\DOORS\\DOWNLOAD";
    auto failure = install::UpdateDownloadList(drives, st);
    ASSERT_TRUE(failure) << c.what;
    std::string message = c.message;
    if (auto at = message.find("$C"); at != std::string::npos) message.replace(at, 2, s.Path("c"));
    EXPECT_EQ(Message(*failure), message) << c.what;
    EXPECT_EQ(s.Read("c/PCB/DLPATH.LST"), old_list) << c.what;
    EXPECT_FALSE(st.download_added) << c.what;
  }
}

}  // namespace
