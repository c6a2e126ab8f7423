#pragma once

#include <cstdio>
#include <string>

namespace pelmora::cli {

// Opens FILE for the trace, created or emptied, without ever waiting: a FIFO that nobody
// reads is refused, as is anything that is not a file or a FIFO (a directory, a terminal or
// another device), and such a device is not even opened. Returns null and says why in
// `problem` when the file can't take the trace.
std::FILE *OpenTraceFile(const std::string &path, std::string &problem);

} // namespace pelmora::cli
