/*
 * Reads the paths the installer needs from the board's configuration. It takes the conference file
 * and command list paths from numbered lines of PCBOARD.DAT, split by DosTextLines. It takes the
 * download list path from a fixed field of the conference file. ReadPcboardDatFile must run first,
 * since it fills st.conference, which ReadConferenceFile opens.
 */
#include "install/config.h"

#include "install/boardfile.h"
#include "platform/share.h"

namespace install {

void TrimLineEnd(std::string& text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
}

std::vector<std::string> DosTextLines(std::string_view content) {
  // With no character 26, find gives npos and substr keeps the whole text.
  content = content.substr(0, content.find('\x1a'));
  std::vector<std::string> lines;
  while (!content.empty()) {
    auto lf = content.find('\n');
    std::string_view line = content.substr(0, lf);
    // A CR is stripped only before an LF; a last line without a line end keeps it until
    // TrimLineEnd.
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // Text ending in a line feed adds no empty last line: "A\r\n\r\nB\n" gives "A", "" and "B".
    content = lf == std::string_view::npos ? std::string_view{} : content.substr(lf + 1);
  }
  return lines;
}

std::optional<PcboardPaths> PcboardDatPaths(std::string_view content) {
  // Lines are counted whole: a long line is one line, so the numbers stay
  // the board's own line numbers.
  auto lines = DosTextLines(content);
  if (lines.size() < kCommandListLine) return std::nullopt;
  // Line numbers are 1-based; the size check above keeps lines[30] and lines[231] in range.
  PcboardPaths out{lines[kConferenceLine - 1], lines[kCommandListLine - 1]};
  TrimLineEnd(out.conference);
  // "C:\PCB\MAIN\CNAMES " becomes "C:\PCB\MAIN\CNAMES.@@@".
  out.conference += ".@@@";
  TrimLineEnd(out.command_list);
  return out;
}

std::optional<std::string> DownloadListField(std::string_view head) {
  // 517 + 33 = 550 bytes are needed; the field is bytes 517 to 549.
  if (head.size() < kDlpathOffset + kDlpathField) return std::nullopt;
  std::string_view field = head.substr(kDlpathOffset, kDlpathField);
  return std::string(field.substr(0, field.find('\0')));
}

std::optional<Failure> ReadPcboardDatFile(const plat::DriveMap& drives, InstallState& st) {
  plat::File f;
  if (auto failed = OpenBoardFile(drives, st, st.pcboard_dat, "Error!  Could not open %s\r\n\n", plat::OpenFor::Read,
                                  plat::ShareMode::DenyNone, f))
    return failed;
  std::string content;
  if (int err = ReadRest(f, content)) return ReasonFailure("Error!  Could not read %s\r\n\n", st.pcboard_dat, err);
  auto paths = PcboardDatPaths(content);
  if (!paths) return Failure{"Error!  %s has fewer than 232 lines\r\n\n", st.pcboard_dat};
  if (paths->command_list.empty()) return Failure{kNoCommandList, st.pcboard_dat};
  st.conference = paths->conference;
  st.command_list = paths->command_list;
  return std::nullopt;
}

std::optional<Failure> ReadConferenceFile(const plat::DriveMap& drives, InstallState& st) {
  plat::File f;
  if (auto failed = OpenBoardFile(drives, st, st.conference, "Error!  Could not open %s\r\n\n", plat::OpenFor::Read,
                                  plat::ShareMode::DenyNone, f))
    return failed;
  std::string head(kDlpathOffset + kDlpathField, '\0');
  auto [got, err] = f.Read(head.data(), head.size());
  if (err != 0) return ReasonFailure("Error!  Could not read %s\r\n\n", st.conference, err);
  // head is cut to what Read returned, so a file under 550 bytes fails in DownloadListField.
  head.resize(static_cast<std::size_t>(got));
  auto field = DownloadListField(head);
  if (!field) return Failure{"Error!  %s is too short to name the download path list\r\n\n", st.conference};
  st.download_list = *field;
  return std::nullopt;
}

}  // namespace install
