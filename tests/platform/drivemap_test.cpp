// The readings of the drive map, the DOS path and an emulator's
// configuration: functions of the text handed in, the same on every host,
// each host's syntax tested on both.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/dospath.h"
#include "platform/emulator.h"

namespace {

using plat::HostSyntax;
// Short names for the two syntaxes, so each case row states which host's rules it is read by.
constexpr HostSyntax kPosix = HostSyntax::Posix;
constexpr HostSyntax kWindows = HostSyntax::Windows;

// DriveMapError gives nullopt when every entry is acceptable, otherwise the text of the first bad
// entry. Under Windows, D:, D:RETRO, \RETRO and a bare \\server are refused, while D:\, D:/,
// \\server\share and a POSIX folder pass.
TEST(DriveMapError, EachHostsForms) {
  struct Case {
    HostSyntax syntax;
    const char* text;
    std::optional<std::string> bad;
  };
  // In the last row the first entry is fine, so the reported text is the second, whose drive 1 is
  // no letter.
  const Case cases[] = {
      {kPosix, "C=/srv/bbs/c;D=/mnt/cd", std::nullopt},
      {kPosix, "C=D:\\RETRO\\BBS", "C=D:\\RETRO\\BBS"},  // no drive letters on Linux
      {kPosix, "C=\\\\server\\share", "C=\\\\server\\share"},
      {kWindows, "C=D:\\RETRO\\BBS", std::nullopt},
      {kWindows, "C=D:/RETRO/BBS", std::nullopt},
      {kWindows, "c=d:\\", std::nullopt},
      {kWindows, "C=\\\\server\\share\\bbs", std::nullopt},
      {kWindows, "C=//server/share", std::nullopt},
      {kWindows, "C=/srv/bbs/c", std::nullopt},  // a kPosix folder, under wine
      {kWindows, "C=D:RETRO", "C=D:RETRO"},      // D:'s current folder: no place
      {kWindows, "C=D:", "C=D:"},
      {kWindows, "C=\\RETRO\\BBS", "C=\\RETRO\\BBS"},  // the current drive's root
      {kWindows, "C=\\\\server", "C=\\\\server"},      // no share
      {kWindows, "C=RETRO\\BBS", "C=RETRO\\BBS"},
      {kWindows, "C:\\RETRO", "C:\\RETRO"},
      {kWindows, "C=D:\\A;1=E:\\", "1=E:\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::DriveMapError(c.text, c.syntax), c.bad) << c.text << (c.syntax == kWindows ? " (Windows)" : "");
}

// A trailing separator is dropped except from a drive's root, which would otherwise become the
// refused form D:. A refused entry leaves its drive unmapped but does not stop later entries.
TEST(ParseDriveMap, WindowsFolders) {
  struct Case {
    const char* text;
    char drive;
    const char* folder;
  };
  const Case cases[] = {
      {"C=D:\\RETRO\\BBS\\", 'C', "D:\\RETRO\\BBS"},
      {"C=D:/RETRO/BBS/", 'C', "D:/RETRO/BBS"},
      {"C=D:\\", 'C', "D:\\"},  // a drive's root keeps its separator
      {"C=\\\\server\\share\\bbs", 'C', "\\\\server\\share\\bbs"},
      {"C=/srv/bbs/c/", 'C', "/srv/bbs/c"},
      {"C=D:RETRO;E=F:\\X", 'C', ""},  // refused entries map nothing
      {"C=D:RETRO;E=F:\\X", 'E', "F:\\X"},
  };
  for (const auto& c : cases) {
    auto map = plat::ParseDriveMap(c.text, kWindows);
    EXPECT_EQ(map.root[static_cast<std::size_t>(c.drive - 'A')], c.folder) << c.text;
    EXPECT_EQ(map.syntax, kWindows);
  }
}

// A Windows folder holds the board's drive whatever the case of its names
// and whichever separator: the board's form is always C:\... .
TEST(BoardPath, WindowsFoldersRegardlessOfCaseAndSeparator) {
  struct Case {
    const char* map;
    const char* host;
    const char* board;
  };
  // A folder holds a host path only up to a separator, so BBSX is not under BBS. With C=D:\BBS and
  // E=D:\BBS\DOORS, D:\BBS\DOORS\T matches both; the longer wins, leaving T, so the result is
  // E:\T. Unmatched paths come back unchanged.
  const Case cases[] = {
      {"C=D:\\RETRO\\BBS", "D:\\RETRO\\BBS\\DOORS\\TAVRIN", "C:\\DOORS\\TAVRIN"},
      {"C=D:\\RETRO\\BBS", "d:\\retro\\bbs\\doors\\tavrin", "C:\\DOORS\\TAVRIN"},
      {"C=D:\\RETRO\\BBS", "D:/Retro/Bbs/Doors/Tavrin/", "C:\\DOORS\\TAVRIN"},
      {"C=D:/RETRO/BBS", "D:\\RETRO\\BBS\\DOORS", "C:\\DOORS"},
      {"C=D:\\RETRO\\BBS", "D:\\RETRO\\BBS", "C:"},
      {"C=D:\\RETRO\\BBS", "D:\\RETRO\\BBSX\\DOORS", "D:\\RETRO\\BBSX\\DOORS"},  // another folder
      {"C=D:\\RETRO\\BBS", "E:\\RETRO\\BBS\\DOORS", "E:\\RETRO\\BBS\\DOORS"},
      {"C=Q:\\", "Q:\\DOORS\\vanstow.exe", "C:\\DOORS\\VANSTOW.EXE"},  // a drive's root
      {"C=\\\\server\\share\\bbs", "\\\\SERVER\\Share\\BBS\\DOORS", "C:\\DOORS"},
      {"C=D:\\BBS;E=D:\\BBS\\DOORS", "D:\\BBS\\DOORS\\T", "E:\\T"},  // the longest folder
  };
  for (const auto& c : cases) {
    auto map = plat::ParseDriveMap(c.map, kWindows);
    EXPECT_EQ(plat::BoardPath(map, c.host), c.board) << c.map << " " << c.host;
  }
  // On Linux names differ by case and '\' is part of a name.
  auto posix = plat::ParseDriveMap("C=/srv/bbs/c", kPosix);
  // BoardForm gives nullopt where BoardPath returns the path as given. Under POSIX rules
  // /srv/BBS/c differs from /srv/bbs/c, so it matches nothing.
  EXPECT_EQ(plat::BoardForm(posix, "/srv/BBS/c/DOORS"), std::nullopt);
  EXPECT_EQ(plat::BoardForm(posix, "/srv/bbs/c/DOORS"), "C:\\DOORS");
}

TEST(DriveMapSetting, InTheHostsShell) {
  EXPECT_EQ(plat::DriveMapSetting("C=/srv/bbs/c", kPosix), "export DOSDRIVES='C=/srv/bbs/c'");
  EXPECT_EQ(plat::DriveMapSetting("C=D:\\RETRO\\BBS", kWindows),
            "set DOSDRIVES=C=D:\\RETRO\\BBS  (PowerShell: $env:DOSDRIVES='C=D:\\RETRO\\BBS')");
  EXPECT_EQ(plat::DriveMapForm(kPosix), "export DOSDRIVES='C=/srv/bbs/c;D=/mnt/cd'");
  // rfind starting at 0 can only match at position 0, so comparing the result with 0 tests for a
  // prefix.
  EXPECT_EQ(plat::DriveMapForm(kWindows).rfind("set DOSDRIVES=C=D:\\RETRO\\BBS;", 0), 0u);
}

TEST(DosPathEntries, SplitsAsDosDoes) {
  using V = std::vector<std::string>;
  // Entries split at ';' lose surrounding blanks and enclosing double quotes, and empty entries
  // are dropped.
  EXPECT_EQ(plat::DosPathEntries("Z:\\;C:\\UTILS"), (V{"Z:\\", "C:\\UTILS"}));
  EXPECT_EQ(plat::DosPathEntries(" C:\\A ;;\"C:\\B\";"), (V{"C:\\A", "C:\\B"}));
  EXPECT_EQ(plat::DosPathEntries(""), V{});
}

TEST(ReadNodeSettings, TheLastSetLines) {
  // SET is matched in any case and the last assignment wins, so PCBDIR comes from the fourth line,
  // not \PCB\NODE9. The Ctrl-Z byte ends the text, so the SET after it is never read.
  auto set = plat::ReadNodeSettings(
      "@echo off\r\nSET PCBDRIVE=C:\r\nset pcbdir=\\PCB\\NODE9\r\nSet PCBDIR=\\PCB\\NODE1\r\n"
      "SET PCBDAT=C:\\PCB\\PCBOARD.DAT\r\nC:\r\nCD \\PCB\\NODE1\r\n\x1aSET PCBDIR=X\r\n");
  EXPECT_EQ(set.pcbdrive, "C:");
  EXPECT_EQ(set.pcbdir, "\\PCB\\NODE1");
  EXPECT_EQ(set.pcbdir_line, 4);
  // A SET with nothing after '=' leaves the value unset.
  auto none = plat::ReadNodeSettings("@echo off\r\nSET PCBDIR=\r\nboard.bat\r\n");
  EXPECT_EQ(none.pcbdir, std::nullopt);
  EXPECT_EQ(none.pcbdrive, std::nullopt);
}

// A configuration as an operator keeps it: quoted folders, ~, options, a
// CD-ROM, an image, the path built on %PATH%.
const char* const kConf =
    "[sdl]\n"                                        // 1
    "fullscreen=false\n"                             // 2
    "mount x /not/autoexec\n"                        // 3  (not [autoexec])
    "[autoexec]\n"                                   // 4
    "# Lines in this section will be run at startup.\n"  // 5
    "@echo off\n"                                    // 6
    "mount c \"~/My BBS\" -freesize 1024\n"          // 7
    "MOUNT D /media/cdrom -t cdrom -label BBSCD\n"   // 8
    "mount -t dir e ~\n"                             // 9
    "imgmount f /srv/img/utils.img -t hdd\n"         // 10
    "mount g /srv/gone\n"                            // 11
    "mount -u g\n"                                   // 12
    "set path=%PATH%;C:\\UTILS\r\n"                  // 13
    "SET PCBDRIVE=C:\n"                              // 14
    "SET PCBDIR=\\PCB\\NODE1\n"                      // 15
    "c:\n"                                           // 16
    "[serial]\n"                                     // 17
    "path=C:\\NOT\n";                                // 18

TEST(ParseDosboxConfig, MountsPathAndNode) {
  auto conf = plat::ParseDosboxConfig(kConf, "dosbox.conf", std::string("/home/op"), kPosix);
  const auto& root = conf.drives.root;
  EXPECT_EQ(root['C' - 'A'], "/home/op/My BBS");
  EXPECT_EQ(root['D' - 'A'], "/media/cdrom");
  EXPECT_EQ(root['E' - 'A'], "/home/op");
  EXPECT_EQ(root['F' - 'A'], "");
  EXPECT_EQ(conf.drives.image['F' - 'A'],
            "line 10 of dosbox.conf mounts drive F: from an image (imgmount f /srv/img/utils.img -t hdd), which "
            "cannot be mapped");
  EXPECT_EQ(root['G' - 'A'], "");  // unmounted again
  EXPECT_EQ(root['X' - 'A'], "");
  EXPECT_EQ(conf.dos_path, "Z:\\;C:\\UTILS");
  EXPECT_EQ(conf.dos_path_line, 13);
  EXPECT_EQ(conf.pcbdrive, "C:");
  EXPECT_EQ(conf.pcbdir, "\\PCB\\NODE1");
  EXPECT_EQ(conf.pcbdir_line, 15);
  EXPECT_TRUE(conf.unreadable.empty());
}

TEST(ParseDosboxConfig, EachLine) {
  struct Case {
    HostSyntax syntax;
    const char* line;
    char drive;
    const char* folder;          // the drive's folder afterwards ("" none)
    const char* path;            // the DOS path afterwards (nullptr none)
    const char* why = nullptr;   // why the line cannot be read
  };
  // Single quotes do not quote, and ~op is not expanded. Under Windows rules ~ is joined as
  // written, giving /home/op\bbs. A bare mount or path only shows state. path ; sets an empty
  // path, which is distinct from none.
  const Case cases[] = {
      {kPosix, "mount c /srv/bbs/c", 'C', "/srv/bbs/c", nullptr},
      {kPosix, "mount C: /srv/bbs/c/", 'C', "/srv/bbs/c", nullptr},
      {kPosix, "@mount c '/srv/x'", 'C', "", nullptr, "\"'/srv/x'\" is not an absolute folder"},
      {kPosix, "mount c \"/srv/my bbs\"", 'C', "/srv/my bbs", nullptr},
      {kPosix, "mount c /srv/my bbs", 'C', "", nullptr,
       "more than a drive and a folder (a folder with blanks needs quotes)"},
      {kPosix, "mount c \"/srv/bbs", 'C', "", nullptr, "a quote is not closed"},
      {kPosix, "mount c", 'C', "", nullptr, "it names no folder"},
      {kPosix, "mount cd /srv/x", 'C', "", nullptr, "\"cd\" is no drive letter"},
      {kPosix, "mount c bbs", 'C', "", nullptr, "\"bbs\" is not an absolute folder"},
      {kPosix, "mount", 'C', "", nullptr},  // lists the drives
      {kPosix, "mount -label BBS c /srv/c -usecd 0 -ioctl", 'C', "/srv/c", nullptr},
      {kPosix, "mount c ~/bbs", 'C', "/home/op/bbs", nullptr},
      {kPosix, "mount c ~op/bbs", 'C', "", nullptr, "\"~op/bbs\" is not an absolute folder"},
      {kWindows, "mount c D:\\RETRO\\BBS", 'C', "D:\\RETRO\\BBS", nullptr},
      {kWindows, "mount c \"C:\\Program Files\\BBS\\\"", 'C', "C:\\Program Files\\BBS", nullptr},
      {kWindows, "mount c ~\\bbs", 'C', "/home/op\\bbs", nullptr},
      {kWindows, "mount c D:RETRO", 'C', "", nullptr, "\"D:RETRO\" is not an absolute folder"},
      {kPosix, "path C:\\;C:\\UTILS", 'C', "", "C:\\;C:\\UTILS"},
      {kPosix, "PATH=C:\\UTILS", 'C', "", "C:\\UTILS"},
      {kPosix, "path %path%;c:\\bin", 'C', "", "Z:\\;c:\\bin"},
      {kPosix, "set PATH=%PATH%;C:\\UTILS", 'C', "", "Z:\\;C:\\UTILS"},
      {kPosix, "path ;", 'C', "", ""},
      {kPosix, "path", 'C', "", nullptr},  // shows the path
      {kPosix, "rem mount c /srv/x", 'C', "", nullptr},
      {kPosix, ":: mount c /srv/x", 'C', "", nullptr},
  };
  for (const auto& c : cases) {
    std::string text = std::string("[autoexec]\n") + c.line + "\n";
    auto conf = plat::ParseDosboxConfig(text, "x.conf", std::string("/home/op"), c.syntax);
    EXPECT_EQ(conf.drives.root[static_cast<std::size_t>(c.drive - 'A')], c.folder) << c.line;
    EXPECT_EQ(conf.dos_path, c.path ? std::optional<std::string>(c.path) : std::nullopt) << c.line;
    if (c.why) {
      ASSERT_EQ(conf.unreadable.size(), 1u) << c.line;
      EXPECT_EQ(conf.unreadable[0].number, 2) << c.line;
      EXPECT_EQ(conf.unreadable[0].why, c.why) << c.line;
    } else {
      EXPECT_TRUE(conf.unreadable.empty()) << c.line;
    }
  }
  // Without a known home folder, ~ cannot be read.
  auto conf = plat::ParseDosboxConfig("[autoexec]\nmount c ~/bbs\n", "x.conf", std::nullopt, kPosix);
  ASSERT_EQ(conf.unreadable.size(), 1u);
  EXPECT_EQ(conf.unreadable[0].why, "the home folder (~) is not known");
}

// DOSDRIVES and DOSPATH win over the file; a line that cannot be read
// matters only when what it sets is taken from the file.
TEST(BoardSetupFrom, WhatWinsAndWhatIsRefused) {
  plat::SetupInput in;
  in.dosboxconf = "/home/op/.dosbox/dosbox-0.74-3.conf";
  in.conf_text = "[autoexec]\nmount c /srv/bbs/c\nmount d \"/mnt/cd\nset path=%PATH%;C:\\UTILS\n";
  in.home = "/home/op";

  auto setup = plat::BoardSetupFrom(in);
  EXPECT_EQ(setup.error, "line 3 of /home/op/.dosbox/dosbox-0.74-3.conf cannot be read: mount d \"/mnt/cd (a quote "
                         "is not closed)");

  in.dosdrives = "C=/srv/other";
  setup = plat::BoardSetupFrom(in);
  EXPECT_EQ(setup.error, std::nullopt);
  EXPECT_EQ(setup.drives.root['C' - 'A'], "/srv/other");
  EXPECT_EQ(setup.dos_path, (std::vector<std::string>{"Z:\\", "C:\\UTILS"}));
  EXPECT_EQ(setup.dos_path_from, "line 4 of /home/op/.dosbox/dosbox-0.74-3.conf");

  in.dospath = "C:\\BIN";
  // DOSPATH in turn replaces the file's path, and dos_path_from names the variable instead of a
  // file line.
  setup = plat::BoardSetupFrom(in);
  EXPECT_EQ(setup.dos_path, (std::vector<std::string>{"C:\\BIN"}));
  EXPECT_EQ(setup.dos_path_from, "DOSPATH");

  in.dosdrives = "C:/srv/bbs/c";
  setup = plat::BoardSetupFrom(in);
  // A malformed DOSDRIVES names the entry, then after \r\n gives the POSIX setting form, the text
  // expected from DriveMapForm(kPosix).
  EXPECT_EQ(setup.error,
            "DOSDRIVES holds the entry \"C:/srv/bbs/c\", which is not a drive letter, '=' and an absolute host "
            "folder.\r\nSet it in the form export DOSDRIVES='C=/srv/bbs/c;D=/mnt/cd'");

  plat::SetupInput missing;
  missing.dosboxconf = "/nowhere.conf";
  missing.conf_error = "No such file or directory";
  // conf_error is the reason the file could not be read, and it is carried into the message.
  EXPECT_EQ(plat::BoardSetupFrom(missing).error,
            "DOSBOXCONF names /nowhere.conf, which cannot be read: No such file or directory");

  plat::SetupInput windows;
  windows.syntax = kWindows;
  windows.dosdrives = "C=D:\\RETRO\\BBS;D=E:/CD";
  // With Windows syntax and no file, DOSDRIVES alone gives the drives, and E:/CD keeps its forward
  // slash.
  setup = plat::BoardSetupFrom(windows);
  EXPECT_EQ(setup.error, std::nullopt);
  EXPECT_EQ(setup.drives.root['D' - 'A'], "E:/CD");
  windows.dosdrives = "C=RETRO";
  // find returns the first sentence's length only when the hint begins right after its \r\n.
  // value_or turns a missing error into an empty text, where find gives npos and the check fails.
  EXPECT_EQ(plat::BoardSetupFrom(windows).error.value_or("").find("Set it in the form set DOSDRIVES="),
            std::string("DOSDRIVES holds the entry \"C=RETRO\", which is not a drive letter, '=' and an absolute "
                        "host folder.\r\n")
                .size());
}

}  // namespace
