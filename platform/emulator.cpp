/*
 * Works out a board's drives, DOS path and its pcbdrive and pcbdir settings from the emulator's
 * configuration file, a node's batch file and the DOSDRIVES, DOSPATH and DOSBOXCONF variables.
 * ParseDosboxConfig passes each line of the configuration's [autoexec] section to Reader, which
 * replays mount, imgmount, path and set in order, so a later line overrides an earlier one.
 * BoardSetupFrom then prefers each variable over what the file says, and reports the file's
 * unreadable lines only where the file's value is the one used. BoardSetupFromEnvironment gathers
 * these inputs, reads the file, and resolves the drive folders only after the merge.
 */
#include "platform/emulator.h"

#include <cerrno>
#include <cstdint>

#include "platform/dosname.h"
#include "platform/fileinfo.h"
#include "platform/files.h"

namespace plat {
namespace {

// The most a configuration or start file is read of.
constexpr std::int64_t kMaxSettingsFile = 1 << 20;

// Only A to Z change; every other byte, including those past ASCII, stays as it is, so the command
// words compare as plain ASCII.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The front drops blanks and CR, and the back also drops LF, because Lines leaves the CR of a CR
// LF line in place.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (Blank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (Blank(text.back()) || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// The lines of a text file (LF or CR LF), numbered from 1 by their place.
std::vector<std::string_view> Lines(std::string_view text) {
  // A final LF adds no empty line, while "a\n\nb" gives three lines, so each number is the line's
  // place in the file.
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto lf = text.find('\n');
    out.push_back(text.substr(0, lf));
    text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
  }
  return out;
}

// The words of a command line, '"' grouping blanks into a word (the quotes
// dropped); nullopt when a quote is not closed.
std::optional<std::vector<std::string>> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || !Blank(line[i]))) {
      if (line[i] == '"')
        quoted = !quoted;
      else
        word += line[i];
      ++i;
    }
    if (quoted) return std::nullopt;
    words.push_back(std::move(word));
  }
  return words;
}

// The first word of a line and the rest after it; the word ends at a blank
// or at '=' ("path=C:\").
std::pair<std::string, std::string_view> Command(std::string_view line) {
  // For "path=C:\" the command is "path" and the rest is "=C:\"; Path drops that leading '='.
  std::size_t end = 0;
  while (end < line.size() && !Blank(line[end]) && line[end] != '=') ++end;
  return {Lowered(line.substr(0, end)), Trim(line.substr(end))};
}

// A drive given as "c" or "c:"; 0 otherwise.
char DriveWord(std::string_view word) {
  // "c" and "c:" both give 'C'; "cd", "1" and "" give 0.
  if (word.size() == 2 && word[1] == ':') word.remove_suffix(1);
  if (word.size() != 1) return 0;
  char d = DosUpper(word[0]);
  return (d >= 'A' && d <= 'Z') ? d : 0;
}

// value with each %PATH% (any case) replaced by path.
std::string ExpandPath(std::string_view value, std::string_view path) {
  std::string out;
  const std::string lowered = Lowered(value);
  std::size_t i = 0;
  while (i < value.size()) {
    if (lowered.compare(i, 6, "%path%") == 0) {
      out += path;
      i += 6;
    } else {
      out += value[i++];
    }
  }
  return out;
}

// A "NAME=value" setting of a SET line: the name (lower case) and the value.
std::optional<std::pair<std::string, std::string>> Setting(std::string_view rest) {
  // "PCBDIR = C:\PCB" gives ("pcbdir", "C:\PCB"); a SET line without '=' gives nullopt and is
  // passed over.
  auto eq = rest.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::make_pair(Lowered(Trim(rest.substr(0, eq))), std::string(Trim(rest.substr(eq + 1))));
}

// The mount options that take a value after them.
bool TakesValue(const std::string& option) {
  // Skipping these values keeps them from being read as the drive or the folder, as with "-t
  // cdrom".
  return option == "-t" || option == "-label" || option == "-size" || option == "-freesize" || option == "-usecd";
}

// Carries state from line to line: out collects the result, and path follows the emulator's PATH
// as set so far, so each %PATH% expands to the value the lines before it left. home is a reference
// and must outlive the Reader.
struct Reader {
  EmulatorConfig out;
  std::string_view name;
  const std::optional<std::string>& home;
  HostSyntax syntax;
  std::string path = "Z:\\";  // DOSBox's own path at start

  // A bad line is recorded rather than failing the parse, together with what it would have set, so
  // BoardSetupFrom can decide whether it matters.
  void Unreadable(int number, std::string_view text, std::string why, UnreadableLine::Sets sets) {
    out.unreadable.push_back({number, std::string(text), std::move(why), sets});
  }

  void Mount(int number, std::string_view line, std::string_view rest) {
    auto words = Words(rest);
    if (!words) return Unreadable(number, line, "a quote is not closed", UnreadableLine::Sets::Drive);
    std::vector<std::string> plain;
    bool unmount = false;
    std::string type;
    for (std::size_t i = 0; i < words->size(); ++i) {
      const std::string& w = (*words)[i];
      // Requiring more than one byte makes a lone "-" a plain word.
      if (w.size() > 1 && w[0] == '-') {
        std::string option = Lowered(w);
        if (option == "-u") unmount = true;
        if (TakesValue(option) && i + 1 < words->size()) {
          if (option == "-t") type = Lowered((*words)[i + 1]);
          ++i;
        }
        continue;
      }
      plain.push_back(w);
    }
    if (plain.empty()) return;  // lists the drives
    char drive = DriveWord(plain[0]);
    if (drive == 0) return Unreadable(number, line, "\"" + plain[0] + "\" is no drive letter", UnreadableLine::Sets::Drive);
    // An unmount clears both the folder and any image note, leaving the drive unmapped.
    if (unmount) {
      out.drives.root[static_cast<std::size_t>(drive - 'A')].clear();
      out.drives.image[static_cast<std::size_t>(drive - 'A')].clear();
      return;
    }
    if (type == "overlay") return;  // writes aside; the drive keeps its folder
    if (plain.size() < 2) return Unreadable(number, line, "it names no folder", UnreadableLine::Sets::Drive);
    if (plain.size() > 2)
      return Unreadable(number, line, "more than a drive and a folder (a folder with blanks needs quotes)",
                        UnreadableLine::Sets::Drive);
    std::string folder = plain[1];
    // '~' expands only alone or before a separator, so "~user/x" is kept as written and is then
    // judged by the absolute-folder check.
    if (!folder.empty() && folder[0] == '~' && (folder.size() == 1 || folder[1] == '/' || folder[1] == '\\')) {
      if (!home) return Unreadable(number, line, "the home folder (~) is not known", UnreadableLine::Sets::Drive);
      folder = *home + folder.substr(1);
    }
    if (!IsAbsoluteHostFolder(folder, syntax))
      return Unreadable(number, line, "\"" + folder + "\" is not an absolute folder", UnreadableLine::Sets::Drive);
    SetDrive(out.drives, drive, folder);
  }

  // A quote that is not closed, or no words at all, is ignored here without being recorded.
  void ImageMount(int number, std::string_view line, std::string_view rest) {
    auto words = Words(rest);
    if (!words || words->empty()) return;
    char drive = DriveWord((*words)[0]);
    if (drive == 0) return;  // a BIOS disk number (imgmount 2 ...): no drive letter
    // Clearing the drive first drops any folder an earlier mount gave it; a later mount's SetDrive
    // clears this image note again.
    SetDrive(out.drives, drive, "");
    out.drives.image[static_cast<std::size_t>(drive - 'A')] =
        "line " + std::to_string(number) + " of " + std::string(name) + " mounts drive " + std::string{drive, ':'} +
        " from an image (" + std::string(line) + "), which cannot be mapped";
  }

  // "path ;" empties the path; every other value is expanded against the current one.
  // dos_path_line keeps the last line that set it.
  void Path(int number, std::string_view value) {
    if (!value.empty() && value[0] == '=') value = Trim(value.substr(1));
    if (value.empty()) return;  // shows the path
    path = value == ";" ? std::string() : ExpandPath(value, path);
    out.dos_path = path;
    out.dos_path_line = number;
  }

  // Leading '@' signs are dropped before the command is read, and '#', "::" and rem lines are
  // comments. Command words are lowered, so MOUNT and mount match.
  void Line(int number, std::string_view raw) {
    std::string_view line = Trim(raw);
    while (!line.empty() && line[0] == '@') line = Trim(line.substr(1));
    if (line.empty() || line[0] == '#' || line.substr(0, 2) == "::") return;
    auto [command, rest] = Command(line);
    if (command == "rem") return;
    if (command == "mount") return Mount(number, line, rest);
    if (command == "imgmount") return ImageMount(number, line, rest);
    if (command == "path") return Path(number, rest);
    // Only path, pcbdrive and pcbdir are taken; here an empty value is kept, unlike in
    // ReadNodeSettings.
    if (command == "set") {
      auto setting = Setting(rest);
      if (!setting) return;
      if (setting->first == "path") return Path(number, setting->second);
      if (setting->first == "pcbdrive") out.pcbdrive = setting->second;
      if (setting->first == "pcbdir") {
        out.pcbdir = setting->second;
        out.pcbdir_line = number;
      }
    }
  }
};

std::string Where(int line, const std::optional<std::string>& file) {
  return "line " + std::to_string(line) + " of " + file.value_or("");
}

}  // namespace

// A line starting with '[' opens a section: "[ AutoExec ]" counts as autoexec, and a header
// without ']' ends it. Headers are counted too, so each number is the line's place in the file.
EmulatorConfig ParseDosboxConfig(std::string_view text, std::string_view name, const std::optional<std::string>& home,
                                 HostSyntax syntax) {
  Reader reader{{}, name, home, syntax};
  reader.out.drives.syntax = syntax;
  bool in_autoexec = false;
  int number = 0;
  for (std::string_view raw : Lines(text)) {
    ++number;
    std::string_view line = Trim(raw);
    if (!line.empty() && line[0] == '[') {
      auto close = line.find(']');
      in_autoexec = close != std::string_view::npos && Lowered(Trim(line.substr(1, close - 1))) == "autoexec";
      continue;
    }
    if (in_autoexec) reader.Line(number, raw);
  }
  return reader.out;
}

std::vector<std::string> DosPathEntries(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    auto semi = text.find(';');
    std::string entry;
    for (char c : Trim(text.substr(0, semi)))
      if (c != '"') entry += c;
    if (!entry.empty()) out.push_back(entry);
    text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
  }
  return out;
}

// Reading stops at the first Ctrl-Z byte (0x1A), the DOS end of file; without one, the whole text
// is read. An empty value ("SET PCBDIR=") leaves the earlier setting, and a later setting replaces
// an earlier one.
NodeSettings ReadNodeSettings(std::string_view batch_text) {
  NodeSettings out;
  int number = 0;
  for (std::string_view raw : Lines(batch_text.substr(0, batch_text.find('\x1a')))) {
    ++number;
    std::string_view line = Trim(raw);
    while (!line.empty() && line[0] == '@') line = Trim(line.substr(1));
    auto [command, rest] = Command(line);
    if (command != "set") continue;
    auto setting = Setting(rest);
    if (!setting || setting->second.empty()) continue;
    if (setting->first == "pcbdrive") out.pcbdrive = setting->second;
    if (setting->first == "pcbdir") {
      out.pcbdir = setting->second;
      out.pcbdir_line = number;
    }
  }
  return out;
}

// Reads nothing from the host itself: the file's text, or why it could not be read, comes in
// through in.
BoardSetup BoardSetupFrom(const SetupInput& in) {
  BoardSetup out;
  out.drives.syntax = in.syntax;
  std::vector<std::string> errors;
  std::optional<EmulatorConfig> config;
  if (in.dosboxconf) {
    if (in.conf_text)
      config = ParseDosboxConfig(*in.conf_text, *in.dosboxconf, in.home, in.syntax);
    else
      errors.push_back("DOSBOXCONF names " + *in.dosboxconf + ", which cannot be read: " + in.conf_error);
  }

  // When DOSDRIVES is set, it replaces the file's map entirely; its entries that fail
  // DriveMapError are reported, yet its valid ones are still used.
  if (in.dosdrives) {
    if (auto bad = DriveMapError(*in.dosdrives, in.syntax))
      errors.push_back("DOSDRIVES holds the entry \"" + *bad +
                       "\", which is not a drive letter, '=' and an absolute host folder.\r\nSet it in the form " +
                       DriveMapForm(in.syntax));
    out.drives = ParseDriveMap(*in.dosdrives, in.syntax);
  } else if (config) {
    out.drives = config->drives;
  }

  if (in.dospath) {
    out.dos_path = DosPathEntries(*in.dospath);
    out.dos_path_from = "DOSPATH";
  } else if (config && config->dos_path) {
    out.dos_path = DosPathEntries(*config->dos_path);
    out.dos_path_from = Where(config->dos_path_line, in.dosboxconf);
  }

  if (config) {
    out.pcbdrive = config->pcbdrive;
    out.pcbdir = config->pcbdir;
    if (config->pcbdir) out.pcbdir_from = Where(config->pcbdir_line, in.dosboxconf);
    // A line that cannot be read matters when what it sets is taken from
    // the file.
    for (const auto& bad : config->unreadable) {
      // Each unreadable line is reported only when its kind of setting is taken from the file:
      // drive lines when DOSDRIVES is unset, the others when DOSPATH is unset.
      bool used = bad.sets == UnreadableLine::Sets::Drive ? !in.dosdrives : !in.dospath;
      if (used)
        errors.push_back(Where(bad.number, in.dosboxconf) + " cannot be read: " + bad.text + " (" + bad.why + ")");
    }
  }
  if (!errors.empty()) {
    std::string text;
    // The messages are joined with CR LF, with nothing before the first.
    for (const auto& e : errors) text += (text.empty() ? "" : "\r\n") + e;
    out.error = text;
  }
  return out;
}

// Gives the whole text, or nullopt with the reason in why. The length is checked before any read,
// and reading stops at the first short read; for a 20000-byte file, that is 16384 bytes and then
// 3616.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& why) {
  File f;
  // Never a pipe or a device, which could hold the program without end.
  if (int error = OpenRegular(path, f)) {
    why = error == EINVAL ? std::string("it is not an ordinary file") : ErrorText(error);
    return std::nullopt;
  }
  auto [length, length_err] = f.Length();
  if (length_err != 0) {
    why = ErrorText(length_err);
    return std::nullopt;
  }
  // kMaxSettingsFile is 1 << 20 bytes, the 1 MiB of the message.
  if (length > kMaxSettingsFile) {
    why = "it is larger than 1 MiB, more than any configuration holds";
    return std::nullopt;
  }
  std::string text;
  char buf[16384];
  for (;;) {
    auto [got, err] = f.Read(buf, sizeof buf);
    if (err != 0) {
      why = ErrorText(err);
      return std::nullopt;
    }
    text.append(buf, static_cast<std::size_t>(got));
    if (got == 0 || static_cast<std::size_t>(got) < sizeof buf) return text;
  }
}

BoardSetup BoardSetupFromEnvironment(const Environment& variable) {
  SetupInput in;
  in.syntax = HostPathSyntax();
  in.dosdrives = variable("DOSDRIVES");
  in.dospath = variable("DOSPATH");
  in.dosboxconf = variable("DOSBOXCONF");
  // An empty DOSBOXCONF counts as unset, so no file read is tried.
  if (in.dosboxconf && in.dosboxconf->empty()) in.dosboxconf.reset();
  in.home = HomeFolder();
  if (in.dosboxconf) in.conf_text = ReadWholeFile(*in.dosboxconf, in.conf_error);
  BoardSetup setup = BoardSetupFrom(in);
  // The folders are resolved after the merge, so a map from DOSDRIVES and one from the file are
  // resolved alike.
  ResolveDriveFolders(setup.drives);
  return setup;
}

}  // namespace plat
