/*
 * Works out, from the process's surroundings, where the installer's inputs lie: PCBOARD.DAT, the
 * board's node folders, PKZIP.EXE and the folder holding the five product files.
 * EnvironmentOfProcess gathers the variables and the drive map into an InstallEnv, and every other
 * function reads only that struct, so a test can build an InstallEnv and pass it in. Paths move
 * between the host's form and the board's DOS form through the plat drive map. Several searches
 * also record what they looked at, so that a refusal can list the folders tried.
 */
#include "install/locate.h"

#include <algorithm>
#include <array>

#include "platform/dirs.h"
#include "platform/dosname.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/self.h"

namespace install {

// An empty path_list leaves the current folder as the only entry, with no stray separator left at
// the end of the list.
std::optional<std::string> FindOnPath(std::string_view name, const std::string& cwd, const std::string& path_list) {
  // The current folder first, then each folder of PATH, as DOS searches.
  std::string list = path_list.empty() ? cwd : cwd + plat::kPathListSeparator + path_list;
  return plat::SearchPathList(list, std::string(name), cwd);
}

std::optional<std::string> LocatePcboardDat(const InstallEnv& env) {
  // PCBDAT, or the operand that main puts in its place, is returned without checking that it
  // exists; the caller decides whether to refuse it.
  if (env.pcbdat) return env.pcbdat;
  // A hit on the host is turned into the board's form, so that later joins with DOS paths use one
  // syntax.
  if (auto found = FindOnPath("PCBOARD.DAT", env.cwd, env.path)) return plat::BoardPath(env.drives, *found);
  return plat::ScanDrives(env.drives, "\\PCB\\PCBOARD.DAT");
}

std::string InstallDirectory(std::string_view board_program_path) {
  char sep = plat::BoardSeparator(board_program_path);
  // The loop stops at index 1 and never looks at index 0, so a leading root separator alone yields
  // "". For example, "C:\TAVRIN\VANSTOW" gives "C:\TAVRIN", and "C:\VANSTOW" gives "C:".
  for (std::size_t i = board_program_path.size(); i-- > 1;)
    if (board_program_path[i] == sep) return std::string(board_program_path.substr(0, i));
  return "";
}

InstallEnv EnvironmentOfProcess(const char* argv0) {
  InstallEnv env;
  env.program_path = plat::ProgramPath(argv0);
  // A null argv0 leaves invoked empty, which BoardProgramPath treats as nothing to try.
  env.invoked = argv0 != nullptr ? argv0 : "";
  env.cwd = plat::CurrentDirectory();
  const plat::Environment variable = plat::EnvironmentVariable;
  env.pcbdat = variable("PCBDAT");
  env.path = variable("PATH").value_or("");
  env.pwd = variable("PWD");
  env.pcbdrive = variable("PCBDRIVE");
  env.pcbdir = variable("PCBDIR");
  UseBoardSetup(plat::BoardSetupFromEnvironment(variable), env);
  return env;
}

void UseBoardSetup(const plat::BoardSetup& setup, InstallEnv& env) {
  env.drives = setup.drives;
  env.dos_path = setup.dos_path;
  env.dos_path_from = setup.dos_path_from;
  env.conf_pcbdrive = setup.pcbdrive;
  env.conf_pcbdir = setup.pcbdir;
  env.conf_pcbdir_from = setup.pcbdir_from;
  env.setup_error = setup.error;
}

namespace {

// The folder the operator sees as current, on the host: PWD when it is the
// same folder as cwd.
std::string OperatorFolder(const InstallEnv& env) {
  // PWD is used only when it is absolute and names the same file as cwd, so a stale or relative
  // PWD falls back to cwd.
  if (env.pwd && !env.pwd->empty() && env.pwd->front() == '/' && plat::SameFile(*env.pwd, env.cwd))
    return plat::DosJoin(*env.pwd, ".");
  return env.cwd;
}

}  // namespace

std::string BoardCurrentFolder(const InstallEnv& env) { return plat::BoardPath(env.drives, OperatorFolder(env)); }

namespace {

// The node folder that PCBDRIVE ("C:") and PCBDIR ("\PCB\NODE1", or with
// its drive) name, from the folder of PCBOARD.DAT.
std::string NodeFolder(const std::string& dat_folder, const std::optional<std::string>& pcbdrive,
                       const std::string& pcbdir) {
  std::string node = pcbdir;
  // Only a PCBDIR without a drive borrows the first two characters of PCBDRIVE. For example, "C:"
  // with "\PCB\NODE1" gives "C:\PCB\NODE1" before the join with the folder of PCBOARD.DAT.
  if (plat::DriveOf(node) == 0 && pcbdrive && plat::DriveOf(*pcbdrive) != 0) node = pcbdrive->substr(0, 2) + node;
  return plat::DosJoin(dat_folder, node);
}

// The node number of a name "NODEn..." (NODE12.BAT, Node3), or nullopt.
std::optional<long> NodeNumber(std::string_view name) {
  if (name.size() < 5) return std::nullopt;
  if (!plat::SameDosName(name.substr(0, 4), "NODE")) return std::nullopt;
  long n = 0;
  std::size_t i = 4;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) n = n * 10 + (name[i] - '0');
  if (i == 4 || n > 99999) return std::nullopt;
  return n;
}

// Names in node order: by number, then by name.
void SortByNode(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Names without a node number sort as 1<<30, which puts them after every numbered name. The
    // sort is stable, so equal keys keep the order in which the listing returned them.
    return NodeNumber(a).value_or(1L << 30) < NodeNumber(b).value_or(1L << 30);
  });
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  // A separator is added only when the folder lacks a trailing one, so "C:\PCB\" and "C:\PCB" both
  // join to "C:\PCB\name".
  return (last == '/' || last == '\\') ? folder + name : folder + plat::kHostSeparators[0] + name;
}

}  // namespace

NodeFolders FindNodeFolders(const InstallEnv& env, const std::string& dat_folder) {
  NodeFolders out;
  const std::string host = plat::ResolveFrom(env.drives, dat_folder, ".");
  // The node's start files beside PCBOARD.DAT, as the board's installer
  // writes them.
  std::vector<std::string> batches = plat::FindAll(host, "NODE*.BAT");
  SortByNode(batches);
  for (const auto& name : batches) {
    std::string why;
    auto text = plat::ReadWholeFile(Joined(host, name), why);
    if (!text) continue;
    plat::NodeSettings set = plat::ReadNodeSettings(*text);
    if (!set.pcbdir) continue;
    out.folders.push_back(NodeFolder(dat_folder, set.pcbdrive, *set.pcbdir));
    out.note = "node folder " + out.folders.back() + ", from line " + std::to_string(set.pcbdir_line) + " of " + name;
    return out;
  }
  // The emulator's [autoexec] setting counts only when it is non-empty, and it is tried only after
  // no batch file gave a folder.
  if (env.conf_pcbdir && !env.conf_pcbdir->empty()) {
    out.folders.push_back(NodeFolder(dat_folder, env.conf_pcbdrive, *env.conf_pcbdir));
    out.note = "node folder " + out.folders.back() + ", from " + env.conf_pcbdir_from;
    return out;
  }
  // The node folders themselves: NODEn, or a folder with a node's own
  // PCBOARD.DAT.
  std::vector<std::string> subs = plat::SubFolders(host);
  SortByNode(subs);
  const bool dos = plat::DriveOf(dat_folder) != 0;
  for (const auto& name : subs) {
    // A subfolder counts when its name carries a node number or when it holds a PCBOARD.DAT, and
    // every such folder is kept, not just the first.
    if (!NodeNumber(name) && !plat::EntryNoCase(Joined(host, name), "PCBOARD.DAT")) continue;
    std::string shown = name;
    // Names are upper-cased only when the folder of PCBOARD.DAT has a drive letter, so that
    // DOS-form results read as DOS would show them.
    if (dos) std::transform(shown.begin(), shown.end(), shown.begin(), plat::DosUpper);
    out.folders.push_back(plat::DosJoin(dat_folder, shown));
  }
  if (!out.folders.empty()) {
    out.note = std::string(out.folders.size() == 1 ? "node folder " : "node folders ");
    for (std::size_t i = 0; i < out.folders.size(); ++i) out.note += (i ? ", " : "") + out.folders[i];
    out.note += ", found below " + dat_folder;
    return out;
  }
  out.note = "no node folder: no NODE*.BAT beside PCBOARD.DAT sets PCBDIR";
  // The emulator's configuration is named in the note only when it was read or set PCBDIR, so the
  // note does not claim a source that was never looked at.
  if (!env.conf_pcbdir_from.empty() || env.conf_pcbdir) out.note += ", nor the emulator's configuration";
  out.note += ", and no node folder lies below " + dat_folder;
  return out;
}

std::vector<std::string> RelativeFolders(const InstallEnv& env, const std::string& pcboard_dat, std::string* note) {
  if (note != nullptr) note->clear();
  std::vector<std::string> folders;
  // Duplicates are compared as exact strings, which keeps the first place a folder took. For
  // example, a node folder equal to the current folder stays first.
  auto add = [&](const std::string& folder) {
    for (const auto& f : folders)
      if (f == folder) return;
    folders.push_back(folder);
  };
  std::string current = BoardCurrentFolder(env);
  add(current);
  // A file in a drive's root ("C:\\PCBOARD.DAT") lies in "C:", which
  // DosJoin takes as the drive's root.
  std::string dat_folder = InstallDirectory(plat::DosJoin(current, pcboard_dat));
  // When the joined path has no separator to cut at, the folder falls back to the current folder.
  if (dat_folder.empty()) dat_folder = current;
  // When PCBDIR is given in the environment, no search is made and the note stays "", which tells
  // the caller that PCBDIR decided.
  if (env.pcbdir && !env.pcbdir->empty()) {
    add(NodeFolder(dat_folder, env.pcbdrive, *env.pcbdir));
  } else {
    NodeFolders nodes = FindNodeFolders(env, plat::DosJoin(dat_folder, "."));
    for (const auto& f : nodes.folders) add(f);
    if (note != nullptr) *note = nodes.note;
  }
  add(plat::DosJoin(dat_folder, "."));
  return folders;
}

PkzipSearch FindPkzip(const InstallEnv& env) {
  constexpr const char* kPkzip = "PKZIP.EXE";
  PkzipSearch out;
  const bool windows = env.drives.syntax == plat::HostSyntax::Windows;
  // The board's own DOS path, each folder where the emulator finds it.
  if (env.drives.InUse() || !env.dos_path.empty()) {
    for (const auto& entry : env.dos_path) {
      char d = plat::DriveOf(entry);
      std::string folder;
      if (d != 0 && env.drives.Mapped(d)) {
        folder = plat::HostPath(env.drives, entry);
      } else if (d != 0 && !env.drives.image[static_cast<std::size_t>(d - 'A')].empty()) {
        out.passed_over.push_back(entry + ": " + env.drives.image[static_cast<std::size_t>(d - 'A')]);
        continue;
      } else if (d != 0 && windows && !env.drives.InUse()) {
        folder = entry;  // no emulator: the system's own drive
      } else {
        out.passed_over.push_back(entry + ": " +
                                  (d != 0 ? "drive " + std::string{d, ':'} + " is not mapped" : "no drive letter"));
        continue;
      }
      out.looked.push_back(folder == entry ? entry : entry + " (" + folder + ")");
      if (auto name = plat::EntryNoCase(folder, kPkzip)) {
        out.found = Joined(folder, *name);
        return out;
      }
    }
  }
  // Then the host's: the current folder, then PATH.
  out.looked.push_back(env.cwd);
  std::string entry;
  bool quoted = false;
  for (std::size_t i = 0; i <= env.path.size(); ++i) {
    if (i == env.path.size() || (!quoted && env.path[i] == plat::kPathListSeparator)) {
      if (!entry.empty()) out.looked.push_back(entry);
      entry.clear();
    } else if (env.path[i] == '"' && windows) {
      quoted = !quoted;
    } else {
      entry += env.path[i];
    }
  }
  out.found = FindOnPath(kPkzip, env.cwd, env.path);
  return out;
}

std::string PkzipMissingMessage(const PkzipSearch& search) {
  std::string text = "Error!  Please put PKZIP.EXE in your path and rerun INSTALL";
  for (const auto& folder : search.looked) text += "\r\n  looked in " + folder;
  for (const auto& entry : search.passed_over) text += "\r\n  passed over " + entry;
  return text + "\r\n\n";
}

std::string BoardProgramPath(const InstallEnv& env) {
  std::vector<std::string> used;
  const std::string& invoked = env.invoked;
  if (invoked.find('/') != std::string::npos) {
    // An argv[0] containing '/' was reached by path, so it is resolved from the operator's folder,
    // keeping any links on the way.
    used.push_back(plat::DosJoin(OperatorFolder(env), invoked));
  } else if (!invoked.empty()) {
    // Found along PATH, its relative entries from the operator's folder.
    if (auto found = plat::SearchPathList(env.path, invoked, OperatorFolder(env)))
      used.push_back(plat::DosJoin("/", *found));
  }
  for (const auto& path : used) {
    std::string board = plat::BoardPath(env.drives, path);
    // An operator path is used only if its board form has a drive letter and it still names the
    // running program; otherwise the resolved program path decides.
    if (plat::DriveOf(board) != 0 && plat::SameFile(path, env.program_path)) return board;
  }
  return plat::BoardPath(env.drives, env.program_path);
}

void SetInstallPaths(const InstallEnv& env, InstallState& st) {
  InstallFolder where = ChooseInstallFolder(env);
  // When no folder holds the product files, the installer's own path still sets the paths, and the
  // caller reports the refusal separately.
  std::string program = where.found ? where.program_path : BoardProgramPath(env);
  // Under a drive map on Windows, a folder that no mapped drive holds is on
  // one of the host's own drives, whose letter the board cannot use.
  st.install_dir_foreign = env.drives.syntax == plat::HostSyntax::Windows && env.drives.InUse() &&
                           !plat::BoardForm(env.drives, plat::HostPath(env.drives, program));
  st.install_dir = InstallDirectory(program);
  // For example, a program path of "C:\TAVRIN\VANSTOW" gives a prefix of "C:\TAVRIN\" and a
  // USERDATA path of "C:\TAVRIN\USERDATA".
  st.prefix = st.install_dir + plat::BoardSeparator(program);
  st.userdata = st.prefix + "USERDATA";
  st.download = st.prefix + "DOWNLOAD";
}

namespace {

struct ProductFile {
  const char* name;
  const char* host_name;  // our own programs' names on the host, or nullptr
  const char* message;
};

// The table order fixes the file numbers from 1 to kProductFiles that the message lookup and the
// missing lists use, so reordering it changes which message is reported.
constexpr std::array<ProductFile, kProductFiles> kProducts{{
    {"TAVRIN.EXE", nullptr, "Error!  Could not find TAVRIN.EXE\r\n\n"},
    {"VANSTOW.EXE", "vanstow", "Error!  Could not find INSTALL.EXE\r\n\n"},
    {"TAVRIN.PPE", nullptr, "Error!  Could not find TAVRIN.PPE\r\n\n"},
    {"MENDRIX.EXE", "mendrix", "Error!  Could not find MENDRIX.EXE\r\n\n"},
    {"PEEKROW.EXE", "peekrow", "Error!  Could not find PEEKROW.EXE\r\n\n"},
}};

}  // namespace

// number must lie between 1 and kProductFiles; 1 selects the first table entry.
const char* ProductFileMessage(int number) { return kProducts[static_cast<std::size_t>(number - 1)].message; }

std::vector<int> MissingProductFiles(const plat::DriveMap& drives, const std::string& prefix) {
  std::vector<int> missing;
  for (int i = 0; i < kProductFiles; ++i) {
    const ProductFile& p = kProducts[static_cast<std::size_t>(i)];
    // A file counts as present under its DOS name or, for the installer's own programs, under its
    // host name.
    bool present = plat::PathExists(plat::HostPath(drives, prefix + p.name)) ||
                   (p.host_name != nullptr && plat::PathExists(plat::HostPath(drives, prefix + p.host_name)));
    if (!present) missing.push_back(i + 1);
  }
  return missing;
}

int MissingProductFile(const plat::DriveMap& drives, const std::string& prefix) {
  std::vector<int> missing = MissingProductFiles(drives, prefix);
  // Only the last missing file in table order is reported, which matches the message that
  // ProductFilesRefusal picks.
  return missing.empty() ? 0 : missing.back();
}

InstallFolder ChooseInstallFolder(const InstallEnv& env) {
  InstallFolder where;
  // The installer's own path, and a path of the same name in the current
  // folder: the install folder is the folder part of either.
  const std::string own = BoardProgramPath(env);
  const std::string here = plat::DosJoin(BoardCurrentFolder(env), "vanstow");
  std::string own_host;
  for (const std::string& program : {own, here}) {
    const std::string folder = InstallDirectory(program);
    const std::string prefix = folder + plat::BoardSeparator(program);
    const std::string host = plat::HostPath(env.drives, prefix);
    // The first pass records the installer's own host prefix. A second pass that reaches the same
    // folder stops, so looked then holds a single entry.
    if (where.looked.empty())
      own_host = host;
    else if (plat::SameFile(host, own_host))
      break;  // the current folder is the installer's own
    // A folder part of "" is labelled by its prefix, so the refusal never names an empty folder.
    ProductSearch search{folder.empty() ? prefix : folder, {}};
    for (int n : MissingProductFiles(env.drives, prefix)) search.missing.push_back(kProducts[static_cast<std::size_t>(n - 1)].name);
    where.looked.push_back(search);
    // The first candidate with nothing missing wins, so the installer's own folder takes
    // precedence over the current one.
    if (search.missing.empty()) {
      where.found = true;
      where.program_path = program;
      break;
    }
  }
  return where;
}

std::string ProductFilesRefusal(const InstallFolder& where) {
  // looked always has at least one entry after ChooseInstallFolder, because its loop always runs
  // once before it can stop.
  const ProductSearch& own = where.looked.front();
  std::string first = kProducts[0].message;
  for (std::size_t i = 0; i < kProducts.size(); ++i)
    if (!own.missing.empty() && own.missing.back() == kProducts[i].name) first = kProducts[i].message;
  std::string text = first.substr(0, first.size() - 3);  // without its "\r\n\n"
  for (const ProductSearch& search : where.looked) {
    text += "\r\n  looked in " + search.folder + ": missing ";
    for (std::size_t i = 0; i < search.missing.size(); ++i) text += (i > 0 ? ", " : "") + search.missing[i];
  }
  return text + "\r\n\n";
}

}  // namespace install
