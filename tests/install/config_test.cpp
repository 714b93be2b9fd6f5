#include "install/config.h"

#include <gtest/gtest.h>

#include "scratch.h"

namespace {

using install::InstallState;
using testing_install::ConferenceFile;
using testing_install::PcboardDat;
using testing_install::Scratch;

// Only blanks, CR and LF are stripped, and only from the end. In " lead\t \r \n" the tab stops the
// trim, and the leading blank stays. In "a\nb\n" only the last LF goes.
TEST(TrimLineEnd, StripsLineEndsAndBlanksOnly) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"C:\\PCB\\CMD.LST\r\n", "C:\\PCB\\CMD.LST"},
      {"path   \n", "path"},
      {" lead\t \r \n", " lead\t"},  // a tab and leading blanks stay
      {"\r\n \n", ""},
      {"", ""},
      {"a\nb\n", "a\nb"},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    install::TrimLineEnd(s);
    EXPECT_EQ(s, c.out) << testing::PrintToString(c.in);
  }
}

// A line ends at LF, with an optional CR before it. A last line without a line end still counts,
// and an empty text gives no lines at all.
TEST(DosTextLines, SplitsWholeLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A 300-character line checks that a line is never cut or split at some fixed read length.
  const std::string longline(300, 'L');
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},          // bare LF; last line without a line end
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\r\n\x1a" "b\r\n", {"a"}},  // character 26 ends the text
      {longline + "\r\nz\r\n", {longline, "z"}},
      {"", {}},
      {"a\rb\r\n", {"a\rb"}},        // a lone CR ends no line
  };
  for (const auto& c : cases) EXPECT_EQ(install::DosTextLines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(PcboardDatPaths, TakesLines31And232Trimmed) {
  auto paths = install::PcboardDatPaths(PcboardDat("C:\\PCB\\CNAME   ", "C:\\PCB\\CMD.LST  "));
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->conference, "C:\\PCB\\CNAME.@@@");
  EXPECT_EQ(paths->command_list, "C:\\PCB\\CMD.LST");

  paths = install::PcboardDatPaths(PcboardDat("", " C:\\CMD.LST"));
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->conference, ".@@@");
  EXPECT_EQ(paths->command_list, " C:\\CMD.LST");  // leading blanks stay
}

TEST(PcboardDatPaths, LongLinesCountAsOneLine) {
  // Lines far longer than a 59-character read must not move lines 31 and 232.
  std::string text = PcboardDat("C:\\PCB\\CNAME", "C:\\PCB\\CMD.LST");
  std::string longline(200, 'w');
  auto at = text.find("filler line 5\r\n");
  text.replace(at, 13, longline);
  auto paths = install::PcboardDatPaths(text);
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->conference, "C:\\PCB\\CNAME.@@@");
  EXPECT_EQ(paths->command_list, "C:\\PCB\\CMD.LST");
}

TEST(PcboardDatPaths, RefusesFewerThan232Lines) {
  EXPECT_FALSE(install::PcboardDatPaths(PcboardDat("a", "b", 231)));
  EXPECT_TRUE(install::PcboardDatPaths(PcboardDat("a", "b", 232)));
  // A last line 232 without its line end still counts.
  std::string text = PcboardDat("a", "C:\\CMD.LST", 232);
  text.resize(text.size() - 2);
  EXPECT_EQ(install::PcboardDatPaths(text)->command_list, "C:\\CMD.LST");
}

// From the offsets used here, the field starts at byte 517 and is 33 bytes wide (517 + 33 = 550).
// That is why 549 bytes is refused and 550 is accepted.
TEST(DownloadListField, TakesTheTextUpToItsNul) {
  EXPECT_EQ(install::DownloadListField(ConferenceFile("C:\\PCB\\DLPATH.LST")), "C:\\PCB\\DLPATH.LST");
  std::string bytes = ConferenceFile("C:\\DL.LST");
  // "C:\DL.LST" is nine characters, so its NUL sits at 517 + 9. The Q at 517 + 12 lies past it and
  // must not show up in the result.
  bytes[517 + 12] = 'Q';  // bytes after the NUL are not part of the path
  EXPECT_EQ(install::DownloadListField(bytes), "C:\\DL.LST");
  // A field filled to all 33 bytes has no NUL, and the whole field is taken as it stands.
  std::string full(33, 'F');  // no NUL: all 33 bytes, untrimmed
  EXPECT_EQ(install::DownloadListField(ConferenceFile(full)), full);
  EXPECT_EQ(install::DownloadListField(ConferenceFile("x   ")), "x   ");
  EXPECT_FALSE(install::DownloadListField(std::string(549, 'x')));
  EXPECT_TRUE(install::DownloadListField(std::string(550, 'x')));
}

// The host names are in lower case while the DOS paths are in capitals, and both reads still find
// their files through the drive map.
TEST(ReadingSteps, FilesOnTheBoard) {
  Scratch s;
  plat::DriveMap drives = plat::ParseDriveMap("C=" + s.Path("c"));
  s.Write("c/pcb/pcboard.dat", PcboardDat("C:\\PCB\\CNAME", "C:\\PCB\\CMD.LST"));
  s.Write("c/pcb/cname.@@@", ConferenceFile("C:\\PCB\\DLPATH.LST"));
  InstallState st;
  st.pcboard_dat = "C:\\PCB\\PCBOARD.DAT";
  EXPECT_FALSE(install::ReadPcboardDatFile(drives, st));
  EXPECT_EQ(st.conference, "C:\\PCB\\CNAME.@@@");
  EXPECT_EQ(st.command_list, "C:\\PCB\\CMD.LST");
  EXPECT_FALSE(install::ReadConferenceFile(drives, st));
  EXPECT_EQ(st.download_list, "C:\\PCB\\DLPATH.LST");
}

// The host part of each "tried" path shows the existing folder as found ("pcb"), while the missing
// name keeps the case it was given.
TEST(ReadingSteps, FailuresNameTheFile) {
  Scratch s;
  plat::DriveMap drives = plat::ParseDriveMap("C=" + s.Path("c"));
  s.Write("c/pcb/short.dat", PcboardDat("a", "b", 100));
  s.Write("c/pcb/short.@@@", std::string(549, 'x'));
  s.Write("c/pcb/empty31.dat", PcboardDat("", "C:\\CMD.LST"));
  s.Write("c/pcb/nocmd.dat", PcboardDat("C:\\PCB\\CNAME", "   "));
  struct Case {
    std::string pcboard_dat;  // when set, ReadPcboardDatFile; else the conference file
    std::string conference;
    std::string message;
  };
  const Case cases[] = {
      {"C:\\PCB\\NONE.DAT", "",
       "Error!  Could not open C:\\PCB\\NONE.DAT\r\n  tried $C/pcb/NONE.DAT: No such file or directory\r\n\n"},
      {"C:\\PCB", "", "Error!  Could not open C:\\PCB\r\n  tried $C/pcb: Is a directory\r\n\n"},  // no file
      {"D:\\PCB\\PCBOARD.DAT", "",
       "Error!  Could not open D:\\PCB\\PCBOARD.DAT\r\n  drive D: has no DOSDRIVES entry: name its host folder, in "
       "the form export DOSDRIVES='C=/srv/bbs/c;D=/mnt/cd'\r\n\n"},
      {"C:\\PCB\\NOCMD.DAT", "",
       "Error!  Line 232 of C:\\PCB\\NOCMD.DAT is empty: the board has no command list (CMD.LST).\r\n"
       "Name one there with the board's setup program, then run vanstow again.\r\n\n"},
      {"C:\\PCB\\SHORT.DAT", "", "Error!  C:\\PCB\\SHORT.DAT has fewer than 232 lines\r\n\n"},
      {"", "C:\\PCB\\NONE.@@@",
       "Error!  Could not open C:\\PCB\\NONE.@@@\r\n  tried $C/pcb/NONE.@@@: No such file or directory\r\n\n"},
      {"", "C:\\PCB\\SHORT.@@@",
       "Error!  C:\\PCB\\SHORT.@@@ is too short to name the download path list\r\n\n"},
  };
  for (const auto& c : cases) {
    InstallState st;
    st.pcboard_dat = c.pcboard_dat;
    st.conference = c.conference;
    // An empty pcboard_dat picks the conference reader, which starts from st.conference.
    auto failure = c.pcboard_dat.empty() ? install::ReadConferenceFile(drives, st)
                                         : install::ReadPcboardDatFile(drives, st);
    ASSERT_TRUE(failure) << c.message;
    std::string message = c.message;
    // The scratch root is known only at run time, so the host folder of drive C is put into the
    // expected text here.
    if (auto at = message.find("$C"); at != std::string::npos) message.replace(at, 2, s.Path("c"));
    EXPECT_EQ(install::FormatMessage(failure->format, failure->arg), message);
  }
  // An empty line 31 names ".@@@", which the next step cannot open.
  InstallState st;
  // A drive-less ".@@@" is tried as it stands, so the "tried" part of the message repeats ".@@@"
  // with no host folder.
  st.pcboard_dat = "C:\\PCB\\EMPTY31.DAT";
  ASSERT_FALSE(install::ReadPcboardDatFile(drives, st));
  auto failure = install::ReadConferenceFile(drives, st);
  ASSERT_TRUE(failure);
  EXPECT_EQ(install::FormatMessage(failure->format, failure->arg),
            "Error!  Could not open .@@@\r\n  tried .@@@: No such file or directory\r\n\n");
}

}  // namespace
