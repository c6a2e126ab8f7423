#pragma once

#include "serial/OpenError.h"
#include "serial/TickClock.h"
#include "serial/network/Rfc2217.h"
#include "serial/network/TelnetDataPath.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

// COM port control on an RFC 2217 connection: agreeing on it, sending commands, awaiting the
// server's answers and checking them, and taking what the server says unasked (flow control,
// notifications). Each step is given its deadline by the operation it belongs to.
class ComPortControl {
public:
    explicit ComPortControl(TelnetDataPath &path) : m_path(path) {}

    // Takes a COM port subnegotiation from the server: the command's code, then its value.
    void Take(const std::string &value);

    // Offers COM port control and waits for the server to agree by the deadline.
    bool Agree(const TickDeadline &deadline, OpenError &error);
    // Sends the commands (each a code, then its value) by the deadline; an answer counts only
    // when it comes after its command.
    bool Send(const std::vector<std::string> &values, const TickDeadline &deadline,
              OpenError &error);
    // Waits for the server's answer to SET-BAUDRATE until the deadline, and checks it and the
    // answers to the line's settings.
    bool AwaitRate(int baudRate, const TickDeadline &deadline, OpenError &error);
    // Purges the server's `buffers` and drops every byte that came before its answer, waiting
    // for that answer until the deadline (a server that never answers is tolerated).
    bool Purge(std::uint8_t buffers, const TickDeadline &deadline, OpenError &error);

private:
    std::optional<std::string> AwaitAnswer(rfc2217::Command command, const TickDeadline &deadline);
    bool CheckLineAnswers(OpenError &error) const;
    bool FailAgreement(OpenError &error) const;

    TelnetDataPath &m_path;
    std::array<std::optional<std::string>, rfc2217::kPurgeData + 1> m_answers{};
};

} // namespace pelmora
