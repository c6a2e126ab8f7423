#include "instrument/InstrumentConnection.h"

#include "instrument/Conversation.h"

namespace pelmora {

bool PassesIdentityRule(const std::string &reply) {
    return reply.find("Tamrik") != std::string::npos ||
           reply.find("Orvandell") != std::string::npos;
}

std::string MakeConnectionAttempt(CComPort &port) {
    Command(port, "\r\n");
    Command(port, "TERMINAL OFF\r\n");
    // Discard what the instrument had to say until it falls silent or sends a blank line.
    for (int reads = 0; reads < kMaxDrainReads; ++reads) {
        if (port.ReadLine(kDrainReadLimitMs).empty()) {
            break;
        }
    }
    return Query(port, "*IDN?\r\n");
}

ConnectResult ConnectToInstrument(CComPort &port, int portNumber) {
    port.Close();
    if (!port.OpenPort(portNumber, kFirstBaudRate)) {
        return {ConnectStatus::OpenFailed, 0};
    }
    if (PassesIdentityRule(MakeConnectionAttempt(port))) {
        return {ConnectStatus::Connected, kFirstBaudRate};
    }
    port.Close();
    if (!port.OpenPort(portNumber, kSecondBaudRate)) {
        return {ConnectStatus::ReopenFailed, 0};
    }
    if (PassesIdentityRule(MakeConnectionAttempt(port))) {
        return {ConnectStatus::Connected, kSecondBaudRate};
    }
    return {ConnectStatus::NotFound, 0};
}

} // namespace pelmora
