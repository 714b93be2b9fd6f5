#include "install/boardfile.h"

#include <algorithm>
#include <cerrno>

#include "platform/dirs.h"
#include "platform/fileinfo.h"

namespace install {

Located LocateBoardFile(const plat::DriveMap& drives, const std::vector<std::string>& from, const std::string& path) {
  Located out;
  out.relative = !from.empty() && plat::IsRelativeDosPath(path);
  std::vector<std::string> hosts;
  if (out.relative) {
    for (const auto& folder : from) hosts.push_back(plat::ResolveFrom(drives, folder, path));
  } else {
    std::string host = plat::HostPath(drives, path);
    // A host path keeps the name it has on the host in any letter case.
    if (plat::DriveOf(path) == 0) host = plat::ResolveName(host).value_or(host);
    hosts.push_back(host);
  }
  for (const auto& host : hosts) {
    bool seen = false;
    for (const auto& a : out.tried) seen = seen || a.host == host;
    if (seen) continue;
    Attempt a{host, 0, plat::OnUnmappedDrive(drives, host), {}};
    if (char d = plat::DriveOf(host); d != 0 && !drives.Mapped(d))
      a.image = drives.image[static_cast<std::size_t>(d - 'A')];
    plat::FileInfo info = plat::Inspect(host, true);
    if (info.kind == plat::FileInfo::kMissing) a.error = info.err != 0 ? info.err : ENOENT;
    out.tried.push_back(a);
    if (a.error == 0 && !a.unmapped_drive) {
      out.host = host;
      out.found = true;
      return out;
    }
  }
  out.host = out.tried.empty() ? path : out.tried.front().host;
  return out;
}

namespace {

// Takes the closing line ends off text and gives them.
std::string TakeClosing(std::string& text) {
  std::string closing;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
    closing.insert(closing.begin(), text.back());
    text.pop_back();
  }
  return closing;
}

}  // namespace

Failure PathFailure(const char* format, const std::string& path, const Located& where) {
  std::string text = FormatMessage(format, path);
  std::string closing = TakeClosing(text);
  for (const auto& a : where.tried) {
    if (a.unmapped_drive && !a.image.empty()) {
      text += "\r\n  " + a.image;
    } else if (a.unmapped_drive) {
      text += "\r\n  drive " + std::string{plat::DriveOf(a.host), ':'} +
              " has no DOSDRIVES entry: name its host folder, in the form " + plat::DriveMapForm(plat::HostPathSyntax());
    } else {
      text += "\r\n  tried " + a.host + ": " + plat::ErrorText(a.error != 0 ? a.error : ENOENT);
    }
  }
  if (where.relative && !where.found && !where.node_note.empty()) text += "\r\n  " + where.node_note;
  if (where.relative && !where.found)
    text += "\r\n  Setting PCBDIR to the board's node folder (PCBDIR=C:\\PCB\\NODE1) lets vanstow find it";
  return Failure{"%s", text + closing};
}

Failure FoundPathFailure(const char* format, const std::string& path, const std::string& host, int error) {
  Located where;
  where.host = host;
  where.found = true;
  where.tried = {Attempt{host, error, false, {}}};
  return PathFailure(format, path, where);
}

Failure ReasonFailure(const char* format, const std::string& arg, int error) {
  std::string text = FormatMessage(format, arg);
  std::string closing = TakeClosing(text);
  const std::string_view shape = format;
  const std::size_t named = shape.find("%s");
  // Right after the name when the message goes on with what became of the
  // file ("; nothing was added"), else at its end.
  std::size_t at = named == std::string_view::npos ? text.size() : named + arg.size();
  if (at >= text.size() || (text[at] != ';' && text[at] != ',')) at = text.size();
  text.insert(at, ": " + plat::ErrorText(error));
  return Failure{"%s", text + closing};
}

namespace {

// The refusal of a board file that is no ordinary file, with what it is.
Failure NotAFile(const std::string& path, const std::string& host, plat::FileInfo::Kind kind) {
  return Failure{"%s", "Error!  " + path + " is not an ordinary file: " + host + " is " + plat::KindText(kind) +
                           "\r\n\n"};
}

}  // namespace

std::optional<Failure> RefusedLink(const std::string& path, const std::string& host) {
  plat::LinkFacts link = plat::LookAtLink(host);
  if (!link.link || link.trusted) return std::nullopt;
  return Failure{"%s", "Error!  " + path + " is reached through the symbolic link " + host + ", which belongs to " +
                           link.owner + " and points to " + link.target +
                           ": a link is followed only when it belongs to the user running vanstow or to the owner "
                           "of the file it points to\r\n\n"};
}

std::optional<Failure> OpenBoardFile(const plat::DriveMap& drives, const InstallState& st, const std::string& path,
                                     const char* format, plat::OpenFor how, plat::ShareMode share, plat::File& out,
                                     std::string* host) {
  Located where = LocateBoardFile(drives, st.relative_from, path);
  where.node_note = st.node_note;
  if (host != nullptr) *host = where.host;
  if (!where.found) return PathFailure(format, path, where);
  if (auto refused = RefusedLink(path, where.host)) return refused;
  plat::FileInfo info = plat::Inspect(where.host, true);
  if (info.kind != plat::FileInfo::kRegular && info.kind != plat::FileInfo::kMissing &&
      info.kind != plat::FileInfo::kFolder)
    return NotAFile(path, where.host, info.kind);
  int error = info.kind == plat::FileInfo::kFolder ? EISDIR : 0;
  // A hold is taken on the file that the name still names once the hold is
  // there: a file renamed away meanwhile (another run replacing it) is let
  // go and the name opened again.
  for (int attempt = 0; error == 0; ++attempt) {
    error = plat::OpenShared(where.host, how, share, out);
    if (error != 0 || share == plat::ShareMode::DenyNone || attempt == 3) break;
    if (plat::SameFile(plat::InspectOpen(out), plat::Inspect(where.host, true))) break;
    out.Close();
  }
  if (error == EINVAL) {
    // Swapped for something else since it was looked at.
    return NotAFile(path, where.host, plat::Inspect(where.host, true).kind);
  }
  if (error == 0) {
    auto [length, length_err] = out.Length();
    if (length_err != 0) {
      out.Close();
      return FoundPathFailure(format, path, where.host, length_err);
    }
    if (length > kMaxBoardFile) {
      out.Close();
      return Failure{"%s", "Error!  " + path + " is larger than any board file: " + where.host + " holds " +
                               std::to_string(length) + " bytes, more than 16 MiB\r\n\n"};
    }
    return std::nullopt;
  }
  // Only the path that was found is worth naming.
  return FoundPathFailure(format, path, where.host, error);
}

int ReadRest(plat::File& f, std::string& out) {
  char buf[16384];
  for (;;) {
    auto [got, err] = f.Read(buf, sizeof buf);
    if (err != 0) return err;
    out.append(buf, static_cast<std::size_t>(got));
    // Never without bound: a file that grows past any board file's length
    // while it is read is not read on.
    if (out.size() > static_cast<std::size_t>(kMaxBoardFile)) return EFBIG;
    if (static_cast<std::size_t>(got) < sizeof buf) return 0;
  }
}

}  // namespace install
