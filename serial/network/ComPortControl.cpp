/*
 * Handles COM port control over a Telnet data path, keeping the last answer to each command in
 * m_answers, one slot per command code. Take files each answer the server sends in its command's
 * slot. Send empties a command's slot as the command goes out, and AwaitAnswer loops on the path's
 * Wait until that slot fills, the path is interrupted or the deadline passes. So Send must come
 * before awaiting, or a stale answer counts. AwaitRate and Purge build on this and end in
 * CheckLineAnswers, which compares the answers to data size, parity and stop size with fixed
 * values.
 */
#include "serial/network/ComPortControl.h"

#include "serial/network/NetworkBounds.h"
#include "text/TraceText.h"

#include <utility>

namespace pelmora {

void ComPortControl::Take(const std::string &value) {
    // The first byte is the command code and the rest is its value.
    const auto code = static_cast<std::uint8_t>(value[0]);
    // Server codes are client codes plus kServerOffset, so subtracting maps both directions to one
    // slot: a code of kServerOffset + 1 lands in slot 1, as a client's code 1 would.
    const std::uint8_t command =
        code >= rfc2217::kServerOffset ? code - rfc2217::kServerOffset : code;
    switch (command) {
    case rfc2217::kNotifyLineState:
    case rfc2217::kNotifyModemState:
        // Returning here also skips the trace event at the end.
        return; // unasked; nothing here depends on the line's state
    case rfc2217::kFlowControlSuspend:
        m_path.Suspend(true);
        break;
    case rfc2217::kFlowControlResume:
        m_path.Suspend(false);
        break;
    case rfc2217::kSignature:
        // A code below the offset is the server's own request, not an answer to one of ours.
        if (code < rfc2217::kServerOffset) {
            return; // the server asks for ours; giving none is allowed
        }
        m_path.Link().Event("server signature \"" + EscapeForTrace(value.substr(1)) + "\"");
        return;
    default:
        // Requests from the server are ignored, and so is any command past kPurgeData, which has
        // no slot in m_answers.
        if (code < rfc2217::kServerOffset || command >= m_answers.size()) {
            return;
        }
        // The value is kept without its code byte, and it replaces any earlier answer in the slot.
        m_answers[command] = value.substr(1);
        if (command == rfc2217::kPurgeData) {
            // What follows the purge's answer, even in the same packet, is the instrument's.
            m_path.KeepData();
        }
        break;
    }
    // Only flow-control changes and stored answers reach this trace.
    m_path.Link().Event("answer " + rfc2217::DescribeCommand(value));
}

bool ComPortControl::Agree(const TickDeadline &deadline, OpenError &error) {
    TelnetOptions &options = m_path.Options();
    if (!m_path.SendForOpen(options.Offer(rfc2217::kComPortOption), deadline, error)) {
        return false;
    }
    while (!options.ComPortAgreed() && !options.ComPortRefused() && !m_path.Interrupted() &&
           !deadline.Passed()) {
        m_path.Wait(deadline);
    }
    // Interruption is checked before agreement, so an interrupted wait reports the interruption
    // rather than a refusal.
    if (m_path.Interrupted()) {
        return m_path.FailInterrupted("during the negotiation", error);
    }
    if (!options.ComPortAgreed()) {
        return FailAgreement(error);
    }
    m_path.Link().Event("options agreed: " + options.Agreed());
    return true;
}

// This picks the most telling reason: an explicit refusal, then a server that spoke without
// offering the option (its text quoted), then silence.
bool ComPortControl::FailAgreement(OpenError &error) const {
    const std::string &text = m_path.ServerText();
    if (m_path.Options().ComPortRefused()) {
        error = {OpenErrorKind::NotRfc2217, 0, "the server refused COM port control"};
    } else if (m_path.Link().HeardAnything()) {
        error = {
            OpenErrorKind::NotRfc2217, 0,
            "the server never offered COM port control" +
                (text.empty() ? std::string() : ", and sent \"" + EscapeForTrace(text) + "\"")};
    } else {
        // Most often a raw port with a quiet instrument behind it: an RFC 2217 server
        // answers the offer at once.
        error = {OpenErrorKind::NotRfc2217, 0,
                 "the server accepted the connection but said nothing for " +
                     std::to_string(network_bounds::kComPortAgreed / 1000) + " s"};
    }
    // It always returns false, so a caller can return FailAgreement(error) directly.
    return false;
}

bool ComPortControl::Send(const std::vector<std::string> &values, const TickDeadline &deadline,
                          OpenError &error) {
    // All the commands go out in one send, as consecutive subnegotiations.
    std::string wire;
    for (const std::string &value : values) {
        const auto code = static_cast<std::uint8_t>(value[0]);
        // Clearing the slot before sending keeps an earlier answer to the same command from
        // satisfying the coming wait; codes without a slot are sent untracked.
        if (code < m_answers.size()) {
            m_answers[code].reset();
        }
        m_path.Link().Event("sent " + rfc2217::DescribeCommand(value));
        wire += TelnetSubnegotiation(rfc2217::kComPortOption, value);
    }
    return m_path.SendForOpen(wire, deadline, error);
}

bool ComPortControl::AwaitRate(int baudRate, const TickDeadline &deadline, OpenError &error) {
    const std::optional<std::string> answer = AwaitAnswer(rfc2217::kSetBaudRate, deadline);
    if (!answer) {
        if (m_path.Interrupted()) {
            return m_path.FailInterrupted("while the rate was being set", error);
        }
        error = {OpenErrorKind::NoAnswer, 0,
                 "no answer to the rate of " + std::to_string(baudRate) + " baud"};
        return false;
    }
    const std::optional<std::uint32_t> rate = rfc2217::RateOfAnswer(*answer);
    if (!rate) {
        error = {OpenErrorKind::SettingsRefused, 0,
                 "unreadable answer to the rate: \"" + EscapeForTrace(*answer) + "\""};
        return false;
    }
    // The rate must match exactly: asking 115200 and getting 57600 fails with "115200 baud asked,
    // the server set 57600".
    if (*rate != static_cast<std::uint32_t>(baudRate)) {
        error = {OpenErrorKind::SettingsRefused, 0,
                 std::to_string(baudRate) + " baud asked, the server set " + std::to_string(*rate)};
        return false;
    }
    // Line answers that have not arrived yet pass this check; only answers already received can
    // refuse the open.
    return CheckLineAnswers(error);
}

// Data bits, parity and stop bits answered with other values than asked refuse the open; the
// answers to the modem lines are not examined (servers differ there).
bool ComPortControl::CheckLineAnswers(OpenError &error) const {
    const std::array<std::pair<rfc2217::Command, std::uint8_t>, 3> asked{{
        {rfc2217::kSetDataSize, rfc2217::kDataBits8},
        {rfc2217::kSetParity, rfc2217::kParityNone},
        {rfc2217::kSetStopSize, rfc2217::kStopBits1},
    }};
    for (const auto &[command, value] : asked) {
        const std::optional<std::string> &answer = m_answers[command];
        // A missing answer passes, but an empty one, or one whose first byte differs, fails.
        if (answer && (answer->empty() || static_cast<std::uint8_t>((*answer)[0]) != value)) {
            error = {
                OpenErrorKind::SettingsRefused, 0,
                "the server answered " +
                    rfc2217::DescribeCommand(char(command + rfc2217::kServerOffset) + *answer)};
            return false;
        }
    }
    return true;
}

bool ComPortControl::Purge(std::uint8_t buffers, const TickDeadline &deadline, OpenError &error) {
    // Data is dropped from before the command is sent, so bytes the instrument sent earlier cannot
    // slip in before the answer arrives.
    m_path.DropData();
    if (!Send({rfc2217::CommandValue(rfc2217::kPurgeData, buffers)}, deadline, error)) {
        return false;
    }
    // A missing answer is logged rather than failed; only an interruption ends the purge with an
    // error.
    if (!AwaitAnswer(rfc2217::kPurgeData, deadline)) {
        if (m_path.Interrupted()) {
            return m_path.FailInterrupted("while the buffers were being purged", error);
        }
        m_path.Link().Event("no answer to PURGE-DATA; what came before is dropped");
    }
    // Keeping resumes here even when no answer came, so data that arrives after the deadline still
    // reaches the reader.
    m_path.KeepData();
    return CheckLineAnswers(error);
}

std::optional<std::string> ComPortControl::AwaitAnswer(rfc2217::Command command,
                                                       const TickDeadline &deadline) {
    // The slot is returned as it stands, so it is empty when the wait ended by deadline or
    // interruption.
    while (!m_answers[command] && !m_path.Interrupted() && !deadline.Passed()) {
        m_path.Wait(deadline);
    }
    return m_answers[command];
}

} // namespace pelmora
