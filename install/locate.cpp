#include "install/locate.h"

#include <array>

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

void SetInstallPaths(const InstallEnv& env, InstallState& st) {
  std::string program = plat::BoardPath(env.drives, env.program_path);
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

int MissingProductFile(const plat::DriveMap& drives, const std::string& prefix) {
  int missing = 0;
  for (int i = 0; i < PRODUCT_FILES; ++i) {
    const ProductFile& p = PRODUCTS[static_cast<std::size_t>(i)];
    bool present = plat::PathExists(plat::HostPath(drives, prefix + p.name)) ||
                   (p.host_name != nullptr && plat::PathExists(plat::HostPath(drives, prefix + p.host_name)));
    if (!present) missing = i + 1;
  }
  return missing;
}

}  // namespace install
