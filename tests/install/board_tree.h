// A scratch board for runs of the installer: drive C mapped to a folder that
// holds PCB\ with PCBOARD.DAT, the conference file, DLPATH.LST and CMD.LST,
// and DOORS\ with the product files; PKZIP.EXE in a folder of its own.
#pragma once

#include <string>

#include "install/locate.h"
#include "scratch.h"

namespace testing_install {

inline const std::string DLPATH_LST = "C:\\PCB\\UPLOAD\\\r\n%C:\\PCB\\MORE.LST\r\n";
inline const std::string DLPATH_NEW = "C:\\PCB\\UPLOAD\\\r\nC:\\DOORS\\DOWNLOAD\\\r\n%C:\\PCB\\MORE.LST\r\n";

// A 64-byte command record: name and path, each NUL-padded to its field.
inline std::string CommandRecord(const std::string& name, const std::string& path) {
  std::string r = name;
  r.resize(16, '\0');
  r += path;
  r.resize(64, '\0');
  return r;
}

inline const std::string CMD_LST = CommandRecord("OPEN", "C:\\PCB\\OPEN.PPE");

struct BoardTree {
  Scratch s;

  BoardTree() {
    s.Write("c/PCB/PCBOARD.DAT", PcboardDat("C:\\PCB\\CNAME", "C:\\PCB\\CMD.LST"));
    s.Write("c/PCB/CNAME.@@@", ConferenceFile("C:\\PCB\\DLPATH.LST"));
    s.Write("c/PCB/DLPATH.LST", DLPATH_LST);
    s.Write("c/PCB/CMD.LST", CMD_LST);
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

}  // namespace testing_install
