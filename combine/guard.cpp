/*
 * Supports the checks made before anything is deleted. The target is looked at again by name and
 * compared with the file the run built and the length of its parts. Standard output is then
 * flushed to learn whether the report reached its reader.
 */
#include "combine/guard.h"

#include "combine/partcheck.h"
#include "platform/files.h"
#include "platform/stdstreams.h"

namespace combine {

std::string WhyNotTheBuiltTarget(const std::string& name, const plat::FileInfo& built, std::int64_t length) {
  plat::FileInfo now = plat::Inspect(name, false);
  std::string shown = Printable(name);
  if (now.kind == plat::FileInfo::kMissing)
    return shown + " is no longer there: another program removed or renamed it";
  if (!plat::SameFile(now, built)) return shown + " is no longer the file this run built: another program replaced it";
  if (now.size != length)
    return shown + " was changed by another program: it holds " + std::to_string(now.size) + " bytes, not the " +
           std::to_string(length) + " that were built";
  return {};
}

int ReportDelivered(std::FILE* stream) {
  if (int err = plat::FlushStream(stream)) return err;
  // A flush that succeeds says nothing of a write that failed before it; only the stream's error
  // flag keeps that, so the result is -1, with no reason.
  if (std::ferror(stream)) return -1;
  return 0;
}

std::string ReportFailedLine(int err, const char* consequence) {
  std::string line = "mendrix: the report could not be written to standard output";
  if (err > 0) line += " (" + plat::ErrorText(err) + ")";
  if (consequence != nullptr && *consequence != '\0') line += std::string("; ") + consequence;
  return line + "\n";
}

}  // namespace combine
