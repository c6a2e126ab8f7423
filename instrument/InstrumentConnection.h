#pragma once

#include "serial/ComPort.h"

#include <string>

namespace pelmora {

inline constexpr int kFirstBaudRate = 38400;
inline constexpr int kSecondBaudRate = 9600;
inline constexpr int kDrainReadLimitMs = 100;
inline constexpr int kMaxDrainReads = 10;

// True when an identification reply names one of the accepted makers.
bool PassesIdentityRule(const std::string &reply);

// Wakes the instrument on the port as just opened, drains what it sends, and returns its
// reply to the identification query.
std::string MakeConnectionAttempt(CComPort &port);

enum class ConnectStatus { Connected, OpenFailed, ReopenFailed, NotFound };

struct ConnectResult {
    ConnectStatus status = ConnectStatus::NotFound;
    int baudRate = 0; // the rate the instrument answered at, when connected
};

// Finds the instrument at 38400, then at 9600 baud. Connected leaves the port open at the
// rate found; NotFound leaves it open at 9600 for the caller to close; an open failure leaves
// it closed.
ConnectResult ConnectToInstrument(CComPort &port, int portNumber);

} // namespace pelmora
