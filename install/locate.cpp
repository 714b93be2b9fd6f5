#include "install/locate.h"

#include <array>
#include <cstdlib>

#include "platform/dirs.h"
#include "platform/self.h"

namespace install {

std::optional<std::string> FindOnPath(std::string_view name, const std::string& cwd, const std::string& path_list) {
  // The current folder first, then each folder of PATH, as DOS searches.
  std::string list = path_list.empty() ? cwd : cwd + plat::kPathListSeparator + path_list;
  return plat::SearchPathList(list, std::string(name), cwd);
}

std::optional<std::string> LocatePcboardDat(const InstallEnv& env) {
  if (env.pcbdat) return env.pcbdat;
  if (auto found = FindOnPath("PCBOARD.DAT", env.cwd, env.path)) return plat::BoardPath(env.drives, *found);
  return plat::ScanDrives(env.drives, "\\PCB\\PCBOARD.DAT");
}

std::string InstallDirectory(std::string_view board_program_path) {
  char sep = plat::BoardSeparator(board_program_path);
  for (std::size_t i = board_program_path.size(); i-- > 1;)
    if (board_program_path[i] == sep) return std::string(board_program_path.substr(0, i));
  return "";
}

InstallEnv EnvironmentOfProcess(const char* argv0) {
  InstallEnv env;
  env.program_path = plat::ProgramPath(argv0);
  env.invoked = argv0 != nullptr ? argv0 : "";
  env.cwd = plat::CurrentDirectory();
  auto variable = [](const char* name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
  };
  env.pcbdat = variable("PCBDAT");
  env.path = variable("PATH").value_or("");
  env.pwd = variable("PWD");
  env.pcbdrive = variable("PCBDRIVE");
  env.pcbdir = variable("PCBDIR");
  env.dosdrives_error = plat::DriveMapError(variable("DOSDRIVES").value_or(""));
  env.drives = plat::DriveMapFromEnvironment();
  return env;
}

namespace {

// The folder the operator sees as current, on the host: PWD when it is the
// same folder as cwd.
std::string OperatorFolder(const InstallEnv& env) {
  if (env.pwd && !env.pwd->empty() && env.pwd->front() == '/' && plat::SameFile(*env.pwd, env.cwd))
    return plat::DosJoin(*env.pwd, ".");
  return env.cwd;
}

}  // namespace

std::string BoardCurrentFolder(const InstallEnv& env) { return plat::BoardPath(env.drives, OperatorFolder(env)); }

std::vector<std::string> RelativeFolders(const InstallEnv& env, const std::string& pcboard_dat) {
  std::vector<std::string> folders;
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
  if (dat_folder.empty()) dat_folder = current;
  if (env.pcbdir && !env.pcbdir->empty()) {
    std::string node = *env.pcbdir;
    if (plat::DriveOf(node) == 0 && env.pcbdrive && plat::DriveOf(*env.pcbdrive) != 0)
      node = env.pcbdrive->substr(0, 2) + node;
    add(plat::DosJoin(dat_folder, node));
  }
  add(plat::DosJoin(dat_folder, "."));
  return folders;
}

std::string BoardProgramPath(const InstallEnv& env) {
  std::vector<std::string> used;
  const std::string& invoked = env.invoked;
  if (invoked.find('/') != std::string::npos) {
    used.push_back(plat::DosJoin(OperatorFolder(env), invoked));
  } else if (!invoked.empty()) {
    // Found along PATH, its relative entries from the operator's folder.
    if (auto found = plat::SearchPathList(env.path, invoked, OperatorFolder(env)))
      used.push_back(plat::DosJoin("/", *found));
  }
  for (const auto& path : used) {
    std::string board = plat::BoardPath(env.drives, path);
    if (plat::DriveOf(board) != 0 && plat::SameFile(path, env.program_path)) return board;
  }
  return plat::BoardPath(env.drives, env.program_path);
}

void SetInstallPaths(const InstallEnv& env, InstallState& st) {
  InstallFolder where = ChooseInstallFolder(env);
  std::string program = where.found ? where.program_path : BoardProgramPath(env);
  st.install_dir = InstallDirectory(program);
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

constexpr std::array<ProductFile, PRODUCT_FILES> PRODUCTS{{
    {"TAVRIN.EXE", nullptr, "Error!  Could not find TAVRIN.EXE\r\n\n"},
    {"VANSTOW.EXE", "vanstow", "Error!  Could not find INSTALL.EXE\r\n\n"},
    {"TAVRIN.PPE", nullptr, "Error!  Could not find TAVRIN.PPE\r\n\n"},
    {"MENDRIX.EXE", "mendrix", "Error!  Could not find MENDRIX.EXE\r\n\n"},
    {"PEEKROW.EXE", "peekrow", "Error!  Could not find PEEKROW.EXE\r\n\n"},
}};

}  // namespace

const char* ProductFileMessage(int number) { return PRODUCTS[static_cast<std::size_t>(number - 1)].message; }

std::vector<int> MissingProductFiles(const plat::DriveMap& drives, const std::string& prefix) {
  std::vector<int> missing;
  for (int i = 0; i < PRODUCT_FILES; ++i) {
    const ProductFile& p = PRODUCTS[static_cast<std::size_t>(i)];
    bool present = plat::PathExists(plat::HostPath(drives, prefix + p.name)) ||
                   (p.host_name != nullptr && plat::PathExists(plat::HostPath(drives, prefix + p.host_name)));
    if (!present) missing.push_back(i + 1);
  }
  return missing;
}

int MissingProductFile(const plat::DriveMap& drives, const std::string& prefix) {
  std::vector<int> missing = MissingProductFiles(drives, prefix);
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
    if (where.looked.empty())
      own_host = host;
    else if (plat::SameFile(host, own_host))
      break;  // the current folder is the installer's own
    ProductSearch search{folder.empty() ? prefix : folder, {}};
    for (int n : MissingProductFiles(env.drives, prefix)) search.missing.push_back(PRODUCTS[static_cast<std::size_t>(n - 1)].name);
    where.looked.push_back(search);
    if (search.missing.empty()) {
      where.found = true;
      where.program_path = program;
      break;
    }
  }
  return where;
}

std::string ProductFilesRefusal(const InstallFolder& where) {
  const ProductSearch& own = where.looked.front();
  std::string first = PRODUCTS[0].message;
  for (std::size_t i = 0; i < PRODUCTS.size(); ++i)
    if (!own.missing.empty() && own.missing.back() == PRODUCTS[i].name) first = PRODUCTS[i].message;
  std::string text = first.substr(0, first.size() - 3);  // without its "\r\n\n"
  for (const ProductSearch& search : where.looked) {
    text += "\r\n  looked in " + search.folder + ": missing ";
    for (std::size_t i = 0; i < search.missing.size(); ++i) text += (i > 0 ? ", " : "") + search.missing[i];
  }
  return text + "\r\n\n";
}

}  // namespace install
