// The installation as a user makes it: cmake --install into a prefix, the
// manual pages as a reader sees them, and the Debian package: its files,
// lintian's verdict, and the packaged programs unpacked into a scratch root
// (never installed on the machine) and run from there.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/version.h"
#include "shipped.h"
#include "support/process.h"
#include "support/tmux.h"

namespace shipped {

namespace fs = std::filesystem;
using namespace support;  // scratch folders, runs, tmux

namespace {

const fs::path kSource = TAVRIN_SOURCE_DIR;
const fs::path kBuild = TAVRIN_BUILD_DIR;
const std::string kPackageVersion = std::string(plat::kVersion) + "-1";

std::string Show(const RunResult& r) { return "status " + std::to_string(r.status) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err; }

std::vector<std::string> Prefixed(const std::string& prefix, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) out.push_back(prefix + n);
  return out;
}

std::string Gunzip(const fs::path& file) {
  Scratch dir;
  RunResult r = RunIn(dir.path(), {"gzip", "-dc", file.string()});
  EXPECT_EQ(r.status, 0) << file << "\n" << Show(r);
  return r.out;
}

// Where each installed document comes from in the source tree, and whether
// it is installed compressed.
struct Document {
  std::string installed, source;
  bool compressed;
};
const std::vector<Document> kDocuments = {
    {"share/doc/tavrin-tools/README.md", "README.md", false},
    {"share/doc/tavrin-tools/copyright", "tools/debian/copyright", false},
    {"share/lintian/overrides/tavrin-tools", "tools/debian/lintian-overrides", false},
    {"share/man/man1/mendrix.1.gz", "combine/mendrix.1", true},
    {"share/man/man1/peekrow.1.gz", "lookup/peekrow.1", true},
    {"share/man/man8/vanstow.8.gz", "install/vanstow.8", true},
};

// An installation under root: exactly the files Debian's layout puts there,
// each document as in the source, the changelog of this version, and each
// program run from where it was put giving the project's version.
void ExpectInstallation(const fs::path& root) {
  EXPECT_EQ(FilesUnder(root), kInstalled);
  for (const Document& d : kDocuments) {
    std::string got = d.compressed ? Gunzip(root / d.installed) : ReadFile(root / d.installed);
    EXPECT_EQ(got, ReadFile(kSource / d.source)) << d.installed;
  }
  std::string changelog = Gunzip(root / "share/doc/tavrin-tools/changelog.Debian.gz");
  EXPECT_EQ(changelog.rfind("tavrin-tools (" + kPackageVersion + ") ", 0), 0u) << changelog;
  for (const Program& p : kPrograms) {
    fs::perms perms = fs::status(root / p.installed).permissions();
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << p.name;
    Scratch dir;
    RunResult r = RunIn(dir.path(), {(root / p.installed).string(), "--version"});
    EXPECT_EQ(r.status, 0) << p.name << "\n" << Show(r);
    EXPECT_EQ(r.out, p.name + " " + plat::kVersion + "\n") << p.name;
  }
}

TEST(Install, PutsEachFileWhereDebianLooksForIt) {
  Scratch prefix;
  RunResult r = RunIn(prefix.path(), {CMAKE_COMMAND, "--install", kBuild.string(), "--prefix", prefix.path().string()});
  ASSERT_EQ(r.status, 0) << Show(r);
  ExpectInstallation(prefix.path());
}

// The manual pages: each passes mandoc's checks, has the sections,
// variables and exit statuses of its program, and shows every quoted text
// as the program prints it.
struct Page {
  std::string path;  // in the source tree
  std::vector<std::string> variables;
  std::vector<std::string> statuses;  // the items of EXIT STATUS, in order
};

const std::vector<Page> kPages = {
    {"combine/mendrix.1",
     {"PCBDAT", "PATH", "DOSDRIVES"},
     {"0", "1", "2", "3", "4", "5", "6", "7", "8", "64", "128 + Ar signal"}},
    {"lookup/peekrow.1", {"PCBDAT", "PATH", "DOSDRIVES"}, {"0", "1", "2", "3", "64"}},
    {"install/vanstow.8", {"PCBDAT", "PATH", "DOSDRIVES", "PCBDRIVE", "PCBDIR"}, {"0", "1", "64"}},
};

const std::vector<std::string> kSections = {"NAME",  "SYNOPSIS",    "DESCRIPTION", "ENVIRONMENT",
                                            "FILES", "EXIT STATUS", "EXAMPLES",    "SEE ALSO"};

// mandoc's lint of one page, less what depends on the machine and not on
// the page: whether our pages, which refer to each other, are installed
// here, and whether a mandoc.db lists them; and the note that the pages
// name this project as their system, which they do on purpose.
std::vector<std::string> LintMessages(const std::string& lint) {
  static const std::regex kMachine(
      "referenced manual not found: Xr (mendrix 1|peekrow 1|vanstow 8)|"
      "outdated mandoc\\.db (lacks|contains bogus) (mendrix\\(1\\)|peekrow\\(1\\)|vanstow\\(8\\))|"
      "operating system explicitly specified: Os tavrin-tools");
  std::vector<std::string> kept;
  std::istringstream lines(lint);
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_search(line, kMachine)) kept.push_back(line);
  }
  return kept;
}

TEST(ManualPages, LintFilterKeepsOnlyWhatThePageCauses) {
  const std::string lint =
      "mandoc: a.1:5:5: STYLE: operating system explicitly specified: Os tavrin-tools (NetBSD)\n"
      "mandoc: a.1:90:6: STYLE: referenced manual not found: Xr vanstow 8 (2 times)\n"
      "mandoc: outdated mandoc.db lacks mendrix(1) entry, run makewhatis /usr/share/man\n"
      "mandoc: outdated mandoc.db contains bogus peekrow(1) entry, run makewhatis /usr/share/man\n"
      "mandoc: outdated mandoc.db lacks tee(1) entry, run makewhatis /usr/share/man\n"
      "mandoc: a.1:7:2: WARNING: skipping paragraph macro: Pp after Sh\n"
      "mandoc: a.1:9:6: STYLE: referenced manual not found: Xr cat 1\n";
  EXPECT_EQ(LintMessages(lint),
            (std::vector<std::string>{
                "mandoc: outdated mandoc.db lacks tee(1) entry, run makewhatis /usr/share/man",
                "mandoc: a.1:7:2: WARNING: skipping paragraph macro: Pp after Sh",
                "mandoc: a.1:9:6: STYLE: referenced manual not found: Xr cat 1",
            }));
}

TEST(ManualPages, PassMandocLint) {
  ASSERT_STRNE(MANDOC_PROGRAM, "") << "mandoc is not installed: bash tools/setup.sh test";
  for (const Page& page : kPages) {
    Scratch dir;
    RunResult r = RunIn(dir.path(), {MANDOC_PROGRAM, "-Tlint", "-Wall", (kSource / page.path).string()});
    // 0: nothing to say; 1: style notes only (the ones filtered below).
    EXPECT_LE(r.status, 1) << page.path << "\n" << Show(r);
    EXPECT_EQ(LintMessages(r.err), std::vector<std::string>{}) << page.path;
  }
}

// The text between a section's heading and the next.
std::string Section(const std::string& text, const std::string& name) {
  std::size_t start = text.find("\n.Sh " + name + "\n");
  if (start == std::string::npos) return "";
  std::string rest = text.substr(start + 1);
  return rest.substr(0, rest.find("\n.Sh ", 1));
}

TEST(ManualPages, HaveTheSectionsVariablesAndStatuses) {
  for (const Page& page : kPages) {
    std::string text = ReadFile(kSource / page.path);
    for (const std::string& section : kSections) {
      EXPECT_NE(Section(text, section), "") << page.path << ": " << section;
    }
    std::string environment = Section(text, "ENVIRONMENT");
    for (const std::string& variable : page.variables) {
      EXPECT_NE(environment.find("Ev " + variable), std::string::npos) << page.path << ": " << variable;
    }
    // The first list of EXIT STATUS: each of its items.
    std::string statuses = Section(text, "EXIT STATUS");
    statuses = statuses.substr(0, statuses.find("\n.El"));
    std::vector<std::string> items;
    std::istringstream lines(statuses);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(".It ", 0) == 0) items.push_back(line.substr(4));
    EXPECT_EQ(items, page.statuses) << page.path;
  }
}

// A page rendered as plain text, without the overstrikes of bold and
// underline, in lines long enough that no quoted text is broken.
std::string Rendered(const std::vector<std::string>& command) {
  Scratch dir;
  RunResult r = RunIn(dir.path(), command);
  EXPECT_EQ(r.status, 0) << Show(r);
  std::string plain;
  for (char c : r.out) {
    if (c == '\b') {
      if (!plain.empty()) plain.pop_back();
      continue;
    }
    plain += c;
  }
  return plain;
}

// The arguments of each .Dq line of a page, as a reader must see them:
// "\&" gone, "\e" a backslash, the closing punctuation left off.
std::vector<std::string> QuotedTexts(const std::string& page) {
  std::vector<std::string> quoted;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".Dq ", 0) != 0) continue;
    std::string text = line.substr(4);
    while (text.size() >= 2 && text[text.size() - 2] == ' ' && std::string(".,;:)").find(text.back()) != std::string::npos)
      text.erase(text.size() - 2);
    for (std::size_t at; (at = text.find("\\&")) != std::string::npos;) text.erase(at, 2);
    for (std::size_t at; (at = text.find("\\e")) != std::string::npos;) text.replace(at, 2, "\\");
    quoted.push_back(text);
  }
  return quoted;
}

// The texts a program prints that its page quotes: each must show whole
// (a word such as "No" is also a macro's name, and could vanish).
const std::vector<std::pair<std::string, std::vector<std::string>>> kPrintedTexts = {
    {"combine/mendrix.1", {"Loading part N...", "mendrix: part 2 (DATA.002) is missing", "Try 'mendrix --help'."}},
    {"lookup/peekrow.1", {"No matches", "peekrow: unknown option '-x'", "Try 'peekrow --help'."}},
    {"install/vanstow.8", {"Installation aborted", "vanstow: unknown option '-x'", "Try 'vanstow --help'."}},
};

TEST(ManualPages, ShowEveryQuotedTextWhole) {
  ASSERT_STRNE(MANDOC_PROGRAM, "") << "mandoc is not installed: bash tools/setup.sh test";
  std::vector<std::pair<std::string, std::vector<std::string>>> renderers = {
      {"mandoc", {MANDOC_PROGRAM, "-Tascii", "-Owidth=400"}}};
  if (!FindProgram("groff").empty()) renderers.push_back({"groff", {"groff", "-mandoc", "-Tascii", "-rLL=400n", "-rHY=0"}});
  for (const auto& [page, printed] : kPrintedTexts) {
    std::vector<std::string> quoted = QuotedTexts(ReadFile(kSource / page));
    for (const std::string& text : printed) {
      EXPECT_NE(std::find(quoted.begin(), quoted.end(), text), quoted.end()) << page << " does not quote " << text;
    }
    for (const auto& [name, command] : renderers) {
      std::vector<std::string> argv = command;
      argv.push_back((kSource / page).string());
      std::string shown = Rendered(argv);
      for (const std::string& text : quoted) {
        EXPECT_NE(shown.find("\"" + text + "\""), std::string::npos) << name << ", " << page << ": \"" << text << "\"";
      }
    }
  }
}

// Header and footer name this project and its version, in both renderers.
TEST(ManualPages, NameTheProjectAndVersionNotBsd) {
  ASSERT_STRNE(MANDOC_PROGRAM, "") << "mandoc is not installed: bash tools/setup.sh test";
  const std::string project = std::string("tavrin-tools ") + plat::kVersion;
  for (const Page& page : kPages) {
    std::vector<std::vector<std::string>> renderers = {{MANDOC_PROGRAM, "-Tascii"}};
    if (!FindProgram("groff").empty()) renderers.push_back({"groff", "-mandoc", "-Tascii"});
    for (auto argv : renderers) {
      argv.push_back((kSource / page.path).string());
      std::string shown = Rendered(argv);
      std::string head = shown.substr(0, shown.find('\n'));
      std::string rest = shown.substr(0, shown.find_last_not_of('\n') + 1);
      std::string foot = rest.substr(rest.rfind('\n') + 1);
      SCOPED_TRACE(argv[0] + " " + page.path + "\n" + head + "\n" + foot);
      EXPECT_EQ(head.find("BSD"), std::string::npos);
      EXPECT_EQ(foot.find("BSD"), std::string::npos);
      EXPECT_NE(foot.find(project), std::string::npos);
      if (argv[0] == "groff") {
        EXPECT_NE(head.find(project), std::string::npos);
      }
    }
  }
}

// The package made from this build with cpack, once per test.
class DebianPackage : public testing::Test {
 protected:
  void SetUp() override {
    RunResult pack = RunIn(work_.path(), {CPACK_COMMAND, "-G", "DEB", "--config",
                                          (kBuild / "CPackConfig.cmake").string(), "-B", (work_ / "out").string()});
    ASSERT_EQ(pack.status, 0) << Show(pack);
    std::vector<fs::path> debs;
    for (const auto& entry : fs::directory_iterator(work_ / "out"))
      if (entry.path().extension() == ".deb") debs.push_back(entry.path());
    ASSERT_EQ(debs.size(), 1u);
    deb_ = debs[0].string();
  }

  // Unpacked with dpkg -x into a scratch root; its usr folder.
  fs::path Unpacked() {
    RunResult unpack = RunIn(work_.path(), {"dpkg", "-x", deb_, (work_ / "root").string()});
    EXPECT_EQ(unpack.status, 0) << Show(unpack);
    return work_ / "root" / "usr";
  }

  Scratch work_;
  std::string deb_;
};

TEST_F(DebianPackage, FieldsAndFiles) {
  EXPECT_EQ(fs::path(deb_).filename(), "tavrin-tools_" + kPackageVersion + "_amd64.deb");
  RunResult fields = RunIn(work_.path(), {"dpkg-deb", "--field", deb_, "Package", "Version", "Maintainer", "Depends"});
  ASSERT_EQ(fields.status, 0) << Show(fields);
  EXPECT_NE(fields.out.find("Package: tavrin-tools\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Version: " + kPackageVersion + "\n"), std::string::npos) << fields.out;
  // Name <address>, naming the project rather than a person.
  EXPECT_TRUE(std::regex_search(fields.out, std::regex("\nMaintainer: Tavrin tools [^<>\n]+ <[^<>@ \n]+@[^<>@ \n]+\\.[a-z]+>\n")))
      << fields.out;
  // The dependencies were read from the programs.
  for (const char* library : {"libc6", "libstdc++6", "libdeflate0", "libtinfo6"}) {
    EXPECT_NE(fields.out.find(library), std::string::npos) << library << " not in\n" << fields.out;
  }
  fs::path usr = Unpacked();
  EXPECT_EQ(FilesUnder(work_ / "root"), Prefixed("usr/", kInstalled));
  ExpectInstallation(usr);
}

// No error and no warning; lintian's informational notes (such as
// hardening that a debug build lacks) are not counted.
TEST_F(DebianPackage, LintianFindsNothingToFix) {
  std::string lintian = FindProgram("lintian");
  ASSERT_NE(lintian, "") << "lintian is not installed: bash tools/setup.sh test";
  // lintian leaves a database file behind in its temporary folder: give it
  // one inside the scratch folder, which goes with the test.
  const fs::path tmp = work_ / "lintian-tmp";
  fs::create_directories(tmp);
  RunResult r = RunIn(work_.path(), {"/usr/bin/env", "TMPDIR=" + tmp.string(), lintian, deb_});
  EXPECT_EQ(r.status, 0) << Show(r);
  std::vector<std::string> found;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) found.push_back(line);
  EXPECT_EQ(found, std::vector<std::string>{}) << Show(r);
}

TEST_F(DebianPackage, MendrixCombinesADownload) {
  const fs::path mendrix = Unpacked() / "bin" / "mendrix";
  fs::create_directories(work_ / "board");
  fs::create_directories(work_ / "dl");
  std::string data;
  for (unsigned i = 0; i < 300000; ++i) data.push_back(static_cast<char>((i * 2654435761u) >> 24));
  std::ofstream(work_ / "board" / "DATA.ZIP", std::ios::binary) << data;
  RunResult split = RunIn(work_.path(), {MKSPLIT_PROGRAM, (work_ / "board" / "DATA.ZIP").string(), "3", (work_ / "dl").string()});
  ASSERT_EQ(split.status, 0) << Show(split);
  RunResult combine = RunIn(work_ / "dl", {mendrix.string()}, "n\n");
  EXPECT_EQ(combine.status, 0) << Show(combine);
  EXPECT_NE(combine.out.find("DATA.ZIP built successfully!"), std::string::npos) << Show(combine);
  EXPECT_TRUE(ReadFile(work_ / "dl" / "DATA.ZIP") == data);
  EXPECT_EQ(FilesUnder(work_ / "dl"), (std::vector<std::string>{"DATA.001", "DATA.002", "DATA.003", "DATA.CTL", "DATA.ZIP"}));
}

// The packaged vanstow, /usr/sbin/vanstow, run in a terminal: in a Tavrin
// folder that links the three programs, that folder is the install folder
// (here the run then stops at the missing PKZIP.EXE, naming where it looked,
// before its working folders are made); run elsewhere, it is refused before
// anything is made, naming both folders it looked in.
TEST_F(DebianPackage, InstalledVanstowInATavrinFolderAndElsewhere) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: the run in a real terminal is skipped";
  const fs::path usr = Unpacked();
  const fs::path tavrin = work_ / "TAVRIN", elsewhere = work_ / "home";
  fs::create_directories(tavrin);
  fs::create_directories(elsewhere);
  WriteFile(tavrin / "TAVRIN.EXE", "");
  WriteFile(tavrin / "TAVRIN.PPE", "");
  for (const Program& p : kPrograms) fs::create_symlink(usr / p.installed, tavrin / p.name);
  WriteFile(work_ / "PCBOARD.DAT", "");
  const std::string vanstow = (usr / "sbin" / "vanstow").string();

  struct Case {
    fs::path folder;
    std::string message;  // the final text's lines after the banner, up to the blank line
  };
  const std::vector<Case> cases = {
      {tavrin, "Error!  Please put PKZIP.EXE in your path and rerun INSTALL\n  looked in " + tavrin.string() +
                   "\n  looked in /usr/bin\n  looked in /bin"},
      {elsewhere, "Error!  Could not find PEEKROW.EXE\n  looked in " + (usr / "sbin").string() +
                      ": missing TAVRIN.EXE, TAVRIN.PPE, MENDRIX.EXE, PEEKROW.EXE\n  looked in " + elsewhere.string() +
                      ": missing TAVRIN.EXE, VANSTOW.EXE, TAVRIN.PPE, MENDRIX.EXE, PEEKROW.EXE"},
  };
  Tmux tmux((work_ / "tmux.sock").string());
  int n = 0;
  for (const Case& c : cases) {
    const std::string session = "run" + std::to_string(n++);
    tmux.Start(session,
               "cd " + c.folder.string() + " && PATH=/usr/bin:/bin PCBDAT=" + (work_ / "PCBOARD.DAT").string() + " " +
                   vanstow + "; echo \"[status $?]\"; sleep 3600",
               200, 25);
    tmux.WaitFor(session, "Path/filename to a valid PCBOARD.DAT");
    tmux.Keys(session, "Enter");
    std::string screen = tmux.WaitFor(session, "[status ");
    SCOPED_TRACE(c.folder.string() + "\n" + screen);
    std::size_t start = screen.find("Tavrin Install 1.10\n");
    ASSERT_NE(start, std::string::npos);
    start += std::string("Tavrin Install 1.10\n").size();
    EXPECT_EQ(screen.substr(start, screen.find("\n\n", start) - start), c.message);
    EXPECT_NE(screen.find("[status 1]"), std::string::npos);
    EXPECT_FALSE(fs::exists(c.folder / "USERDATA"));
    EXPECT_FALSE(fs::exists(c.folder / "DOWNLOAD"));
    EXPECT_FALSE(fs::exists(usr / "sbin" / "USERDATA"));
    EXPECT_FALSE(fs::exists(usr / "sbin" / "DOWNLOAD"));
  }
}

}  // namespace
}  // namespace shipped
