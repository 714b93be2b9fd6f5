/*
 * Starts programs for the tests through CreateProcessW, with standard input and output on
 * anonymous pipes, and provides two scoped helpers that change process-wide state and undo it in
 * their destructors. Run builds a quoted command line, resolves the program path, starts the
 * child, and then feeds input and drains output and error on separate threads before it collects
 * the exit code. Start does the same setup but returns the process handle and the test's pipe
 * ends, which the caller then owns and must close. DriveFolder sets a "=X:" environment variable
 * and later puts back its old value. ScratchElsewhere makes a folder on another drive and removes
 * it with its contents.
 */
#include "process.h"

#include <windows.h>

#include <filesystem>

#include <optional>
#include <thread>

namespace wintest {
namespace {

// Converts UTF-8 to UTF-16: the first call measures the length and the second fills the string. An
// empty string returns early, because a zero length would make the measuring call fail.
std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// One argument quoted as the C runtime's parser reads it back.
std::wstring Quote(const std::wstring& arg) {
  // An argument with no space, tab or quote passes unchanged. An empty one still goes through
  // quoting, so it becomes "" and stays a separate argument.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes matter only before a quote. There each is doubled and one more escapes the
    // quote, so a\"b becomes "a\\\"b". Backslashes anywhere else are copied as they are.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

Outcome Run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
            const std::string& input, const std::optional<std::string>& path_list, bool keep_err,
            bool no_input) {
  Outcome got;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
  // On any early return, got keeps status -1.
  if (!CreatePipe(&in_read, &in_write, &inherit, 0)) return got;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) {
    CloseHandle(in_read);
    CloseHandle(in_write);
    return got;
  }
  HANDLE err_read = nullptr, err_write = nullptr;
  if (keep_err && !CreatePipe(&err_read, &err_write, &inherit, 0)) {
    for (HANDLE h : {in_read, in_write, out_read, out_write}) CloseHandle(h);
    return got;
  }
  // The test's own ends must not be inherited. Otherwise the child would hold the write end of its
  // own input and never see end of file.
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  if (keep_err) SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

  std::wstring line;
  // args[0] is expected to be the program name, since it becomes argv[0].
  for (const auto& a : args) line += (line.empty() ? L"" : L" ") + Quote(Wide(a));
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = no_input ? nullptr : in_read;
  start.hStdOutput = out_write;
  start.hStdError = keep_err ? err_write : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION proc{};
  std::wstring app = Wide(program);
  // A path is rooted if it starts with a slash or has a colon second, as in "/x" or "C:x".
  const bool rooted = (!program.empty() && (program[0] == '\\' || program[0] == '/')) ||
                      (program.size() >= 2 && program[1] == ':');
  // A relative path is taken from the folder the program starts in, as a
  // shell there would take it; the command line keeps it as written.
  if (!rooted && program.find_first_of("\\/") != std::string::npos) app = Wide(cwd) + L"\\" + app;
  if (path_list && program.find_first_of("\\/") == std::string::npos) {
    // A bare name is looked for along the given PATH only, as the shell
    // does (CreateProcess would try the test program's own folder first);
    // the command line keeps the bare name.
    std::wstring found(32768, L'\0');
    // SearchPathW returns the needed size when the buffer is too small, which is why n >= size is
    // treated as a failure, alongside 0 for not found.
    DWORD n = SearchPathW(Wide(*path_list).c_str(), app.c_str(), L".exe", static_cast<DWORD>(found.size()),
                          found.data(), nullptr);
    if (n == 0 || n >= found.size()) {
      for (HANDLE h : {in_read, in_write, out_read, out_write, err_read, err_write})
        if (h != nullptr) CloseHandle(h);
      return got;
    }
    found.resize(n);
    app = found;
  }
  // line.data() is passed as a writable buffer because CreateProcessW may change the command line
  // in place.
  BOOL started = CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, Wide(cwd).c_str(),
                                &start, &proc);
  // The parent closes the child's pipe ends once the child has started. Reading output then ends
  // when every process holding the write end has closed it.
  CloseHandle(in_read);
  CloseHandle(out_write);
  if (err_write != nullptr) CloseHandle(err_write);
  if (!started) {
    CloseHandle(in_write);
    CloseHandle(out_read);
    if (err_read != nullptr) CloseHandle(err_read);
    return got;
  }
  // The input goes in from a thread of its own, so a program that writes
  // much before it reads cannot stall both sides.
  std::thread feeder([&] {
    std::size_t put = 0;
    while (!no_input && put < input.size()) {
      DWORD n = 0;
      if (!WriteFile(in_write, input.data() + put, static_cast<DWORD>(input.size() - put), &n, nullptr)) break;
      put += n;
    }
    CloseHandle(in_write);
  });
  // Standard error is read on a thread of its own too, so that neither
  // pipe can fill up while the other is read.
  std::thread err_reader([&] {
    if (err_read == nullptr) return;
    char buf[4096];
    for (DWORD n = 0; ReadFile(err_read, buf, sizeof buf, &n, nullptr) && n > 0;) got.err.append(buf, n);
    CloseHandle(err_read);
  });
  char buf[4096];
  // The main thread reads standard output until end of file or a read error.
  for (DWORD n = 0; ReadFile(out_read, buf, sizeof buf, &n, nullptr) && n > 0;) got.out.append(buf, n);
  feeder.join();
  err_reader.join();
  CloseHandle(out_read);
  // The wait comes only after the pipes are drained, so a child blocked on a full pipe cannot hold
  // it up.
  WaitForSingleObject(proc.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(proc.hProcess, &code);
  got.status = static_cast<int>(code);
  CloseHandle(proc.hProcess);
  CloseHandle(proc.hThread);
  return got;
}

std::optional<Started> Start(const std::string& program, const std::vector<std::string>& args,
                             const std::string& cwd) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0)) return std::nullopt;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) {
    CloseHandle(in_read);
    CloseHandle(in_write);
    return std::nullopt;
  }
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  std::wstring line;
  for (const auto& a : args) line += (line.empty() ? L"" : L" ") + Quote(Wide(a));
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = in_read;
  start.hStdOutput = out_write;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION proc{};
  std::wstring app = Wide(program);
  const bool rooted = (!program.empty() && (program[0] == '\\' || program[0] == '/')) ||
                      (program.size() >= 2 && program[1] == ':');
  // Unlike Run, even a bare name is taken from cwd here, and no PATH search is made.
  if (!rooted) app = Wide(cwd) + L"\\" + app;
  BOOL started = CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr,
                                Wide(cwd).c_str(),
                                &start, &proc);
  CloseHandle(in_read);
  CloseHandle(out_write);
  if (!started) {
    CloseHandle(in_write);
    CloseHandle(out_read);
    return std::nullopt;
  }
  // Only the thread handle is closed here. The process handle and the two pipe ends go to the
  // caller.
  CloseHandle(proc.hThread);
  return Started{proc.hProcess, in_write, out_read};
}

std::string SelfPath() {
  std::wstring buf(32768, L'\0');
  // GetModuleFileNameW returns the length without the terminator, so the resize drops the unused
  // space.
  buf.resize(GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size())));
  int n = WideCharToMultiByte(CP_UTF8, 0, buf.data(), static_cast<int>(buf.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buf.data(), static_cast<int>(buf.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// For drive "C:", the variable name is "=C:".
DriveFolder::DriveFolder(const std::string& drive, const std::string& folder) : name_("=" + drive) {
  std::wstring name = Wide(name_);
  DWORD n = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (n > 0) {
    std::wstring old(n, L'\0');
    // Given a large enough buffer, the second call returns the length without the terminator.
    old.resize(GetEnvironmentVariableW(name.c_str(), old.data(), n));
    // Three UTF-8 bytes per UTF-16 unit are always enough, because a surrogate pair of two units
    // makes only four bytes.
    std::string utf8(old.size() * 3, '\0');
    utf8.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, old.data(), static_cast<int>(old.size()),
                                                             utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                                             nullptr)));
    // old_ stays empty when the variable was unset, so the destructor passes nullptr and deletes
    // it again.
    old_ = utf8;
  }
  SetEnvironmentVariableW(name.c_str(), Wide(folder).c_str());
}

DriveFolder::~DriveFolder() {
  SetEnvironmentVariableW(Wide(name_).c_str(), old_ ? Wide(*old_).c_str() : nullptr);
}

ScratchElsewhere::ScratchElsewhere(const std::string& path) {
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Z'; letter >= 'C'; --letter) {
    // Each drive is bit letter-'A' of the mask. The & ~0x20 uppercases the path's drive letter, so
    // 'c' (0x63) becomes 'C' (0x43) and that drive is skipped.
    if ((drives & (1u << (letter - 'A'))) == 0 || (path.size() >= 2 && path[1] == ':' && (path[0] & ~0x20) == letter))
      continue;
    const std::string root = std::string(1, letter) + ":\\tmp";
    const DWORD attributes = GetFileAttributesW(Wide(root).c_str());
    // Only drives that already have a tmp folder are used.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
    for (unsigned n = 0; n < 1000; ++n) {
      // The process id and a counter make names such as Z:\tmp\tavrin-1234-0.
      std::string dir = root + "\\tavrin-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
      if (CreateDirectoryW(Wide(dir).c_str(), nullptr)) {
        dir_ = dir;
        return;
      }
      // Any error other than the name being taken moves on to the next drive. If no drive works,
      // dir_ stays empty.
      if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
  }
}

ScratchElsewhere::~ScratchElsewhere() {
  if (dir_.empty()) return;
  // Whatever a failing test left in it goes with it.
  std::error_code ignored;
  // The wide path keeps non-ASCII names intact, and a removal error is ignored.
  std::filesystem::remove_all(std::filesystem::path(Wide(dir_)), ignored);
}

}  // namespace wintest
