#pragma once

#include "instrument/HeardIdentity.h"
#include "instrument/InstrumentConnection.h"

#include <string>

namespace pelmora::cli {

// One line for a person about an attempt that did not find the instrument: "At 38400 baud:
// nothing was heard." and the like. The device's bytes are escaped.
std::string DescribeHeard(const ConnectionAttempt &attempt);

// Writes DescribeHeard of every attempt to standard error, and for a raw TCP port at
// `address`, that its rate is set on the server.
void PrintHeard(const ConnectResult &result, const std::string &address);

// Says on standard error why the instrument was not found: the reason an open failed, or the
// not-found text followed by what was heard at each rate.
void ReportNotConnected(const CComPort &port, const ConnectResult &result);

} // namespace pelmora::cli
