#pragma once

#include "instrument/HeardIdentity.h"
#include "instrument/InstrumentConnection.h"

#include <string>

namespace pelmora::cli {

// True when the port at `address` is a raw TCP port (socket://, in any case), whose rate is
// set on its server: no rate asked here is the one it runs at.
bool RateIsTheServers(const std::string &address);

// The rate of an attempt on the port at `address`, for a person: "38400 baud", or "the
// server's rate" for a raw TCP port.
std::string RateForPeople(int baudRate, const std::string &address);

// Where and as what the instrument answered: "38400 baud: <identity>", or "at the server's
// rate: <identity>" for a raw TCP port; the identity escaped.
std::string FoundAt(const ConnectionAttempt &attempt, const std::string &address);

// One line for a person about an attempt on the port at `address` that did not find the
// instrument: "At 38400 baud: nothing was heard." and the like. The device's bytes are escaped.
std::string DescribeHeard(const ConnectionAttempt &attempt, const std::string &address);

// Writes DescribeHeard of every attempt to standard error, and for a raw TCP port at
// `address`, that its rate is set on the server.
void PrintHeard(const ConnectResult &result, const std::string &address);

// Says on standard error why the instrument was not found: the reason an open failed, or the
// not-found text followed by what was heard at each rate.
void ReportNotConnected(const CComPort &port, const ConnectResult &result);

} // namespace pelmora::cli
