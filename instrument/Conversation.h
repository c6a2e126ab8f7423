#pragma once

#include "serial/ComPort.h"

#include <string>

namespace pelmora {

// Time limit of the one reply line read after a query.
inline constexpr int kQueryReplyLimitMs = 500;

// Sends a line that holds one query and returns the one reply line (empty when nothing came
// within 500 ms, or the line was blank).
std::string Query(CComPort &port, const char *command);
// Sends a line that holds no query; nothing is read.
void Command(CComPort &port, const char *command);

} // namespace pelmora
