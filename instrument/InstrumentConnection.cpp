/*
 * Tries each baud rate in turn, wakes the instrument, drains what it sends and asks for its
 * identification, keeping every attempt so that a caller can tell why none answered.
 */
#include "instrument/InstrumentConnection.h"

#include "instrument/Conversation.h"

namespace pelmora {

// A case-sensitive substring match anywhere in the reply.
bool PassesIdentityRule(const std::string &reply) {
    return reply.find("Tamrik") != std::string::npos ||
           reply.find("Orvandell") != std::string::npos;
}

ConnectionAttempt MakeConnectionAttempt(CComPort &port, int baudRate) {
    ConnectionAttempt attempt;
    attempt.baudRate = baudRate;
    Command(port, "\r\n");
    Command(port, "TERMINAL OFF\r\n");
    // Discard what the instrument had to say until it falls silent or sends a blank line.
    for (int reads = 0; reads < kMaxDrainReads; ++reads) {
        // Up to 10 reads, each limited to 100 ms; an empty line ends the draining early.
        std::string line = port.ReadLine(kDrainReadLimitMs);
        if (line.empty()) {
            break;
        }
        attempt.drained.push_back(std::move(line));
    }
    attempt.reply = Query(port, "*IDN?\r\n");
    return attempt;
}

ConnectResult ConnectToInstrument(CComPort &port, int portNumber) {
    ConnectResult result;
    for (const int baudRate : {kFirstBaudRate, kSecondBaudRate}) {
        if (!port.ReopenPort(portNumber, baudRate)) {
            // A failure at the first rate means the port never opened; at the second, reopening it
            // failed; the attempts made before stay in the result.
            result.status = baudRate == kFirstBaudRate ? ConnectStatus::OpenFailed
                                                       : ConnectStatus::ReopenFailed;
            return result;
        }
        result.attempts.push_back(MakeConnectionAttempt(port, baudRate));
        if (PassesIdentityRule(result.attempts.back().reply)) {
            result.status = ConnectStatus::Connected;
            result.baudRate = baudRate;
            return result;
        }
    }
    result.status = ConnectStatus::NotFound;
    return result;
}

} // namespace pelmora
