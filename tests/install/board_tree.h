// A scratch board for runs of the installer: drive C mapped to a folder that
// holds PCB\ with PCBOARD.DAT, the conference file, DLPATH.LST and CMD.LST,
// and DOORS\ with the product files; PKZIP.EXE in a folder of its own.
#pragma once

#include <string>

#include "install/locate.h"
#include "scratch.h"

namespace testing_install {

inline const std::string kDlpathLst = "C:\\PCB\\UPLOAD\\\r\n%C:\\PCB\\MORE.LST\r\n";
inline const std::string kDlpathNew = "C:\\PCB\\UPLOAD\\\r\nC:\\DOORS\\DOWNLOAD\\\r\n%C:\\PCB\\MORE.LST\r\n";

// A 64-byte command record: name and path, each NUL-padded to its field.
inline std::string CommandRecord(const std::string& name, const std::string& path) {
  std::string r = name;
  r.resize(16, '\0');
  r += path;
  r.resize(64, '\0');
  return r;
}

inline const std::string kCmdLst = CommandRecord("OPEN", "C:\\PCB\\OPEN.PPE");

struct BoardTree {
  Scratch s;

  BoardTree() {
    s.Write("c/PCB/PCBOARD.DAT", PcboardDat("C:\\PCB\\CNAME", "C:\\PCB\\CMD.LST"));
    s.Write("c/PCB/CNAME.@@@", ConferenceFile("C:\\PCB\\DLPATH.LST"));
    s.Write("c/PCB/DLPATH.LST", kDlpathLst);
    s.Write("c/PCB/CMD.LST", kCmdLst);
    for (const char* name : {"TAVRIN.EXE", "vanstow", "TAVRIN.PPE", "mendrix", "peekrow"})
      s.Write(std::string("c/DOORS/") + name, "");
    s.Write("bin/PKZIP.EXE", "");
    std::filesystem::create_directories(s.root() / "work");
  }

  // The surroundings of a run started from the work folder.
  install::InstallEnv Env() const {
    install::InstallEnv env;
    env.program_path = s.Path("c/DOORS/vanstow");
    env.cwd = s.Path("work");
    env.path = s.Path("bin");
    env.drives = plat::ParseDriveMap("C=" + s.Path("c"));
    return env;
  }
};

// A board as the board's own setup leaves it: drive C mapped to a folder
// whose names are in lower case on the host; PCBOARD.DAT in the board's
// root (C:\PCB) naming its files relative to the node folder C:\PCB\NODE1
// where the board runs (..\MAIN\CNAMES, ..\GEN\CMD.LST), and the conference
// file naming ..\GEN\DLPATH.LST, a list with a "%" line.  Tavrin's files lie
// in a folder one level below the board's root (C:\PCB\TAVRIN) and in one
// elsewhere (C:\DOORS\TAVRIN).
inline const std::string kSetupDlpath = "C:\\PCB\\UPLOAD\\\r\n%C:\\PCB\\INDEX\\CONF0.IDX\r\n";

struct SetupBoard {
  Scratch s;

  explicit SetupBoard(const std::string& line232 = "..\\GEN\\CMD.LST") {
    s.Write("c/pcb/pcboard.dat", PcboardDat("..\\MAIN\\CNAMES", line232));
    s.Write("c/pcb/main/cnames.@@@", ConferenceFile("..\\GEN\\DLPATH.LST"));
    s.Write("c/pcb/gen/dlpath.lst", kSetupDlpath);
    s.Write("c/pcb/gen/cmd.lst", kCmdLst);
    std::filesystem::create_directories(s.root() / "c/pcb/node1");
    for (const char* folder : {"c/pcb/tavrin/", "c/doors/tavrin/"})
      for (const char* name : {"TAVRIN.EXE", "vanstow", "TAVRIN.PPE", "mendrix", "peekrow"})
        s.Write(std::string(folder) + name, "");
    s.Write("bin/PKZIP.EXE", "");
  }

  // A run of the installer in `folder` (host, below the scratch root),
  // started from there, with PCBDAT naming the board's PCBOARD.DAT.
  install::InstallEnv Env(const std::string& folder) const {
    install::InstallEnv env;
    env.program_path = s.Path(folder + "/vanstow");
    env.cwd = s.Path(folder);
    env.path = s.Path("bin");
    env.pcbdat = "C:\\PCB\\PCBOARD.DAT";
    env.drives = plat::ParseDriveMap("C=" + s.Path("c"));
    return env;
  }
};

}  // namespace testing_install

