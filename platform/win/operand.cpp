#include "platform/operand.h"

#include <string>

#include "platform/win/host.h"

namespace plat {

std::string OperandPath(const std::string& operand) {
  std::string path = operand;
  if (path.size() > 1 && path.back() == '"') path.pop_back();
  const bool drive_relative = path.size() >= 2 && path[1] == ':' &&
                              ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                              (path.size() == 2 || !win::IsSeparator(static_cast<wchar_t>(path[2])));
  if (!drive_relative) return path;
  // The drive's current folder, as the system keeps it for this process
  // (handed on by the shell that started it); its root when it has none.
  const std::wstring wide = win::Wide(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) {
      full.resize(n);
      return win::Utf8(full);
    }
    full.resize(n);
  }
}

}  // namespace plat
