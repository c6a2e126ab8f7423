#pragma once

namespace pelmora::cli {

// True when standard input is a terminal that a person can answer on: not a pipe, a file or
// the null device.
bool InputIsTerminal();

} // namespace pelmora::cli
