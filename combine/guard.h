// The checks a mendrix run makes before it deletes anything: that the
// target is still the file the run built, and that the report of the run
// has reached its reader.  A run that cannot be sure of either deletes
// nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/fileinfo.h"

namespace combine {

// Is the file at name still the one the run built (built, looked at through
// its handle) with the length the parts add up to?  Empty when it is;
// otherwise why not, as a sentence without its line end.
std::string WhyNotTheBuiltTarget(const std::string& name, const plat::FileInfo& built, std::int64_t length);

// Pushes out what is buffered for stream and tells whether everything
// written to it so far got through: 0, the errno value of a failure now, or
// -1 when an earlier write failed (its reason is not kept by the stream).
int ReportDelivered(std::FILE* stream);

// The line for standard error that says the report could not be written,
// given ReportDelivered's value, with what follows from it ("nothing was
// deleted"); ends in a line end.
std::string ReportFailedLine(int err, const char* consequence);

}  // namespace combine
