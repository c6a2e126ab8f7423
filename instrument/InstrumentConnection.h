#pragma once

#include "serial/ComPort.h"

#include <string>
#include <vector>

namespace pelmora {

inline constexpr int kFirstBaudRate = 38400;
inline constexpr int kSecondBaudRate = 9600;
inline constexpr int kDrainReadLimitMs = 100;
inline constexpr int kMaxDrainReads = 10;

// True when an identification reply names one of the accepted makers.
bool PassesIdentityRule(const std::string &reply);

// What the port gave back during one connection attempt, kept so that a front end can tell
// a silent port from a wrong rate or a wrong instrument.
struct ConnectionAttempt {
    int baudRate = 0;
    std::vector<std::string> drained; // the lines read and discarded before the query
    std::string reply;                // the reply to the identification query
};

// Wakes the instrument on the port as just opened at baudRate, drains what it sends, and asks
// for its identification.
ConnectionAttempt MakeConnectionAttempt(CComPort &port, int baudRate);

enum class ConnectStatus { Connected, OpenFailed, ReopenFailed, NotFound };

struct ConnectResult {
    ConnectStatus status = ConnectStatus::NotFound;
    int baudRate = 0;                        // the rate the instrument answered at, when connected
    std::vector<ConnectionAttempt> attempts; // one per rate tried, in order
};

// Finds the instrument at 38400, then at 9600 baud. Connected leaves the port open at the
// rate found; NotFound leaves it open at 9600 for the caller to close; an open failure leaves
// it closed.
ConnectResult ConnectToInstrument(CComPort &port, int portNumber);

} // namespace pelmora
