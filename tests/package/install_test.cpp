// The installation as a user makes it: cmake --install into a prefix, the
// manual pages, and the Debian package unpacked into a scratch root and run
// from there.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/version.h"
#include "shipped.h"
#include "support/process.h"

namespace shipped {

namespace fs = std::filesystem;
using namespace support;  // scratch folders and runs

namespace {

const fs::path kSource = TAVRIN_SOURCE_DIR;
const fs::path kBuild = TAVRIN_BUILD_DIR;

std::string Show(const RunResult& r) { return "status " + std::to_string(r.status) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err; }

std::vector<std::string> Prefixed(const std::string& prefix, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) out.push_back(prefix + n);
  return out;
}

// Where each installed document comes from in the source tree.
const std::vector<std::pair<std::string, std::string>> kDocuments = {
    {"share/doc/tavrin-tools/LICENSE", "LICENSE"},
    {"share/doc/tavrin-tools/README.md", "README.md"},
    {"share/man/man1/mendrix.1", "combine/mendrix.1"},
    {"share/man/man1/peekrow.1", "lookup/peekrow.1"},
    {"share/man/man8/vanstow.8", "install/vanstow.8"},
};

// The installed programs run from where they were put: each gives the
// project's version.
void ExpectInstalledVersions(const fs::path& bindir) {
  for (const Program& p : kPrograms) {
    Scratch dir;
    RunResult r = RunIn(dir.path(), {(bindir / p.name).string(), "--version"});
    EXPECT_EQ(r.status, 0) << p.name << "\n" << Show(r);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')).ends_with(std::string(" ") + plat::kVersion), true)
        << p.name << "\n" << Show(r);
  }
}

TEST(Install, PutsExactlyTheProgramsPagesAndDocuments) {
  Scratch prefix;
  RunResult r = RunIn(prefix.path(), {CMAKE_COMMAND, "--install", kBuild.string(), "--prefix", prefix.path().string()});
  ASSERT_EQ(r.status, 0) << Show(r);
  EXPECT_EQ(FilesUnder(prefix.path()), kInstalled);
  for (const auto& [installed, source] : kDocuments) {
    EXPECT_EQ(ReadFile(prefix / installed), ReadFile(kSource / source)) << installed;
  }
  for (const Program& p : kPrograms) {
    fs::perms perms = fs::status(prefix / "bin" / p.name).permissions();
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << p.name;
  }
  ExpectInstalledVersions(prefix / "bin");
}

// The manual pages: each passes mandoc's checks, and has the sections and
// variables a reader looks for.
struct Page {
  std::string path;  // in the source tree
  std::vector<std::string> variables;
};

const std::vector<Page> kPages = {
    {"combine/mendrix.1", {"PCBDAT", "PATH", "DOSDRIVES"}},
    {"lookup/peekrow.1", {"PCBDAT", "PATH", "DOSDRIVES"}},
    {"install/vanstow.8", {"PCBDAT", "PATH", "DOSDRIVES", "PCBDRIVE", "PCBDIR"}},
};

const std::vector<std::string> kSections = {"NAME",  "SYNOPSIS",    "DESCRIPTION", "ENVIRONMENT",
                                            "FILES", "EXIT STATUS", "EXAMPLES",    "SEE ALSO"};

// mandoc's lint of one page, less its notes that our pages, which refer to
// each other, are not installed on this machine.
std::vector<std::string> LintMessages(const RunResult& r) {
  std::vector<std::string> kept;
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);) {
    bool ours = false;
    for (const char* xr : {"Xr mendrix 1", "Xr peekrow 1", "Xr vanstow 8"}) {
      if (line.find("referenced manual not found: " + std::string(xr)) != std::string::npos) ours = true;
    }
    if (!ours) kept.push_back(line);
  }
  return kept;
}

TEST(ManualPages, PassMandocLint) {
  ASSERT_STRNE(MANDOC_PROGRAM, "") << "mandoc is not installed: bash tools/setup.sh test";
  for (const Page& page : kPages) {
    Scratch dir;
    RunResult r = RunIn(dir.path(), {MANDOC_PROGRAM, "-Tlint", "-Wall", (kSource / page.path).string()});
    // 0: nothing to say; 1: style notes only (the ones filtered below).
    EXPECT_LE(r.status, 1) << page.path << "\n" << Show(r);
    EXPECT_EQ(LintMessages(r), std::vector<std::string>{}) << page.path;
  }
}

TEST(ManualPages, HaveTheSectionsAndVariables) {
  for (const Page& page : kPages) {
    std::string text = ReadFile(kSource / page.path);
    for (const std::string& section : kSections) {
      EXPECT_NE(text.find("\n.Sh " + section + "\n"), std::string::npos) << page.path << ": " << section;
    }
    std::string environment = text.substr(text.find("\n.Sh ENVIRONMENT\n"));
    environment = environment.substr(0, environment.find("\n.Sh ", 1));
    for (const std::string& variable : page.variables) {
      EXPECT_NE(environment.find("Ev " + variable), std::string::npos) << page.path << ": " << variable;
    }
  }
}

// The package made from this build with cpack, unpacked with dpkg -x into a
// scratch root (never installed on the machine), and run from there.
TEST(DebianPackage, UnpacksAndCombinesADownload) {
  Scratch work;
  RunResult pack = RunIn(work.path(), {CPACK_COMMAND, "-G", "DEB", "--config", (kBuild / "CPackConfig.cmake").string(),
                                 "-B", (work / "out").string()});
  ASSERT_EQ(pack.status, 0) << Show(pack);
  std::vector<fs::path> debs;
  for (const auto& entry : fs::directory_iterator(work / "out")) {
    if (entry.path().extension() == ".deb") debs.push_back(entry.path());
  }
  ASSERT_EQ(debs.size(), 1u);
  const std::string deb = debs[0].string();

  // The control fields; the dependencies were read from the programs.
  RunResult fields = RunIn(work.path(), {"dpkg-deb", "--field", deb, "Package", "Version", "Depends"});
  ASSERT_EQ(fields.status, 0) << Show(fields);
  EXPECT_NE(fields.out.find("Package: tavrin-tools\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Version: " + std::string(plat::kVersion) + "\n"), std::string::npos) << fields.out;
  for (const char* library : {"libc6", "libstdc++6", "libdeflate0", "libtinfo6"}) {
    EXPECT_NE(fields.out.find(library), std::string::npos) << library << " not in\n" << fields.out;
  }

  RunResult unpack = RunIn(work.path(), {"dpkg", "-x", deb, (work / "root").string()});
  ASSERT_EQ(unpack.status, 0) << Show(unpack);
  EXPECT_EQ(FilesUnder(work / "root"), Prefixed("usr/", kInstalled));
  const fs::path bindir = work / "root" / "usr" / "bin";
  ExpectInstalledVersions(bindir);

  // A short download, cut into parts and rebuilt by the packaged mendrix.
  fs::create_directories(work / "board");
  fs::create_directories(work / "dl");
  std::string data;
  for (unsigned i = 0; i < 300000; ++i) data.push_back(static_cast<char>((i * 2654435761u) >> 24));
  std::ofstream(work / "board" / "DATA.ZIP", std::ios::binary) << data;
  RunResult split = RunIn(work.path(), {MKSPLIT_PROGRAM, (work / "board" / "DATA.ZIP").string(), "3", (work / "dl").string()});
  ASSERT_EQ(split.status, 0) << Show(split);
  RunResult combine = RunIn(work / "dl", {(bindir / "mendrix").string()}, "n\n");
  EXPECT_EQ(combine.status, 0) << Show(combine);
  EXPECT_NE(combine.out.find("DATA.ZIP built successfully!"), std::string::npos) << Show(combine);
  EXPECT_TRUE(ReadFile(work / "dl" / "DATA.ZIP") == data);
  EXPECT_EQ(FilesUnder(work / "dl"), (std::vector<std::string>{"DATA.001", "DATA.002", "DATA.003", "DATA.CTL", "DATA.ZIP"}));
}

}  // namespace
}  // namespace shipped
