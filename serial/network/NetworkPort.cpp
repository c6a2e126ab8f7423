// A serial port reached over TCP. For RFC 2217 the open negotiates COM port control, sets the
// line and purges the server's buffers; every wait on the server takes what remains of one
// deadline that nothing the server sends pushes back, and nothing the server sent before its
// purge answer is taken for the instrument's.
#include "serial/network/NetworkPort.h"

#include "serial/network/PortUrl.h"
#include "serial/network/Rfc2217.h"
#include "serial/network/TelnetCodec.h"
#include "text/TraceText.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>

namespace pelmora {

namespace {

using namespace network_bounds;

// Output is sent a line at a time (or at this size), not a packet per byte.
constexpr std::size_t kOutputBytes = 512;
// How much of what a server said before the port was ready is kept to explain a failed open.
constexpr std::size_t kServerTextBytes = 80;
// A server that says DO, DONT, WILL or WONT of one option more often than this is looping:
// real servers speak of each option once or twice.
constexpr int kMaxNegotiations = 8;

// What each side has agreed to of one Telnet option.
enum class OptionState { No, Asked, Yes };

bool IsAccepted(std::uint8_t option) {
    return option == rfc2217::kComPortOption || option == telnet::kBinary ||
           option == telnet::kSuppressGoAhead;
}

std::string OptionName(std::uint8_t option) {
    switch (option) {
    case rfc2217::kComPortOption:
        return "COM-PORT-OPTION";
    case telnet::kBinary:
        return "BINARY";
    case telnet::kSuppressGoAhead:
        return "SGA";
    default:
        return "option " + std::to_string(option);
    }
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}

class NetworkDevice final : public SerialDevice {
public:
    NetworkDevice(std::unique_ptr<ByteStream> stream, bool telnet, TickClock clock,
                  DeviceEventSink sink)
        : m_stream(std::move(stream)), m_telnet(telnet), m_clock(std::move(clock)),
          m_sink(std::move(sink)), m_dropping(telnet) {}
    ~NetworkDevice() override {
        Flush();
        Event(m_lost ? "connection closed by the server" : "connection closed");
    }
    NetworkDevice(const NetworkDevice &) = delete;
    NetworkDevice &operator=(const NetworkDevice &) = delete;

    // The RFC 2217 open: COM port control agreed, the line set, the server's buffers purged,
    // each step within what remains of the open's deadline.
    bool Negotiate(int baudRate, const TickDeadline &open, OpenError &error) {
        const TickDeadline agreement = open.Within(kComPortAgreed);
        m_options[rfc2217::kComPortOption].ours = OptionState::Asked;
        if (!SendWire(TelnetNegotiation(telnet::kWill, rfc2217::kComPortOption), agreement,
                      error)) {
            return false;
        }
        while (!ComPortAgreed() && !m_comPortRefused && !Interrupted() && !agreement.Passed()) {
            Wait(agreement);
        }
        if (Interrupted()) {
            return FailInterrupted("during the negotiation", error);
        }
        if (!ComPortAgreed()) {
            return FailNegotiation(error);
        }
        std::string agreed;
        for (std::size_t option = 0; option < m_options.size(); ++option) {
            if (m_options[option].ours == OptionState::Yes ||
                m_options[option].theirs == OptionState::Yes) {
                agreed +=
                    (agreed.empty() ? "" : ", ") + OptionName(static_cast<std::uint8_t>(option));
            }
        }
        Event("options agreed: " + agreed);
        const TickDeadline settings = open.Within(kRateAnswer);
        return SendCommands({rfc2217::CommandValue(rfc2217::kSignature, std::string_view()),
                             rfc2217::SetBaudRateValue(static_cast<std::uint32_t>(baudRate)),
                             rfc2217::CommandValue(rfc2217::kSetDataSize, rfc2217::kDataBits8),
                             rfc2217::CommandValue(rfc2217::kSetParity, rfc2217::kParityNone),
                             rfc2217::CommandValue(rfc2217::kSetStopSize, rfc2217::kStopBits1),
                             rfc2217::CommandValue(rfc2217::kSetControl, rfc2217::kNoFlowControl),
                             rfc2217::CommandValue(rfc2217::kSetControl, rfc2217::kDtrOn),
                             rfc2217::CommandValue(rfc2217::kSetControl, rfc2217::kRtsOn)},
                            settings, error) &&
               AwaitRate(baudRate, settings, error) &&
               PurgeServer(rfc2217::kPurgeBothBuffers, open.Within(kPurgeAnswer), error);
    }

    // A raw TCP open: a server that closes the connection at once (one that serves another
    // client says so first) fails it; what it sent otherwise is the instrument's.
    bool Settle(const TickDeadline &open, OpenError &error) {
        const TickDeadline settle = open.Within(kRawSettle);
        while (!m_lost && !settle.Passed()) {
            Wait(settle);
        }
        if (!m_lost) {
            return true;
        }
        Pump();
        m_serverText = m_received.substr(m_begin, kServerTextBytes);
        return FailInterrupted("at once", error);
    }

    RateChange ChangeRate(int baudRate, OpenError &error) override {
        if (!m_telnet) {
            // The rate of a raw port is the server's; the connection stays as it is.
            Purge();
            return RateChange::Done;
        }
        const TickDeadline change(m_clock.now, kRateChange);
        const TickDeadline answer = change.Within(kRateAnswer);
        m_dropping = true;
        m_serverText.clear();
        // Only what the instrument sent is purged: the lines sent before the change may still
        // be on their way to it, as they are on a local port.
        return SendCommands({rfc2217::SetBaudRateValue(static_cast<std::uint32_t>(baudRate))},
                            answer, error) &&
                       AwaitRate(baudRate, answer, error) &&
                       PurgeServer(rfc2217::kPurgeReceiveBuffer, change.Within(kPurgeAnswer), error)
                   ? RateChange::Done
                   : RateChange::Failed;
    }

    bool RateIsTheServers() const override { return !m_telnet; }

    void Purge() override {
        Flush();
        Pump();
        m_received.clear();
        m_begin = 0;
    }

    IoStatus WriteByte(unsigned char byte) override {
        if (m_lost) {
            return IoStatus::Lost;
        }
        m_output += static_cast<char>(byte);
        if (m_telnet && byte == telnet::kIac) {
            m_output += static_cast<char>(byte);
        }
        return byte == '\n' || m_output.size() >= kOutputBytes ? Flush() : IoStatus::Done;
    }

    ReadResult BytesWaiting() override {
        if (Flush() == IoStatus::Lost && Pending() == 0) {
            return {IoStatus::Lost, 0};
        }
        Pump();
        if (Pending() > 0) {
            return {IoStatus::Done, static_cast<int>(Pending())};
        }
        return {m_lost ? IoStatus::Lost : IoStatus::Done, 0};
    }

    ReadResult Read(char *buffer, int maxCount, int /*waitMs*/) override {
        const std::size_t count =
            std::min(Pending(), static_cast<std::size_t>(std::max(maxCount, 0)));
        std::memcpy(buffer, m_received.data() + m_begin, count);
        m_begin += count;
        if (m_begin == m_received.size()) {
            m_received.clear();
            m_begin = 0;
        }
        return {IoStatus::Done, static_cast<int>(count)};
    }

    void WaitForInput(std::chrono::steady_clock::time_point until) override {
        using namespace std::chrono;
        // The caller's moment on the steady clock, as ticks from now, rounded up.
        const auto ms = ceil<milliseconds>(until - steady_clock::now()).count();
        const TickDeadline deadline(m_clock.now,
                                    static_cast<std::uint32_t>(std::clamp<long long>(
                                        ms, 0, std::numeric_limits<std::int32_t>::max())));
        Flush();
        while (Pending() == 0 && !m_lost && !deadline.Passed()) {
            Wait(deadline);
        }
    }

private:
    struct Option {
        OptionState ours = OptionState::No;   // we do it (WILL), as the server asked by DO
        OptionState theirs = OptionState::No; // the server does it (its WILL, our DO)
        bool refused = false;                 // refused once; never again, so no loop starts
        int negotiations = 0;                 // DO, DONT, WILL and WONT heard of it
    };

    std::size_t Pending() const { return m_received.size() - m_begin; }

    bool ComPortAgreed() const {
        // The server's DO answers our WILL; one server offers WILL instead, and takes the
        // commands all the same.
        const Option &option = m_options[rfc2217::kComPortOption];
        return option.ours == OptionState::Yes || option.theirs == OptionState::Yes;
    }

    // The open cannot go on: the server has gone, or its negotiation loops.
    bool Interrupted() const { return m_lost || m_looping; }

    // Says why an interrupted open failed. A server that serves another client says so
    // before it closes, even after offering COM port control; `when` tells a plain loss apart.
    bool FailInterrupted(const std::string &when, OpenError &error) {
        // What the server said before it went may still wait to be read.
        Pump();
        const std::string said = EscapeForTrace(m_serverText);
        if (m_looping && !m_lost) {
            error = {OpenErrorKind::NotRfc2217, 0,
                     "the server asked about " + OptionName(*m_looping) + " again and again"};
        } else if (ContainsNoCase(m_serverText, "in use")) {
            error = {OpenErrorKind::InUseAtServer, 0, "the server said \"" + said + "\""};
        } else if (m_serverText.empty()) {
            error = {OpenErrorKind::LinkLost, 0, when};
        } else {
            error = {OpenErrorKind::LinkLost, 0, when + ", after saying \"" + said + "\""};
        }
        return false;
    }

    bool FailNegotiation(OpenError &error) const {
        const std::string said = EscapeForTrace(m_serverText);
        if (m_comPortRefused) {
            error = {OpenErrorKind::NotRfc2217, 0, "the server refused COM port control"};
        } else if (m_heardAnything) {
            error = {OpenErrorKind::NotRfc2217, 0,
                     "the server never offered COM port control" +
                         (m_serverText.empty() ? std::string() : ", and sent \"" + said + "\"")};
        } else {
            // Most often a raw port with a quiet instrument behind it: an RFC 2217 server
            // answers the offer at once.
            error = {OpenErrorKind::NotRfc2217, 0,
                     "the server accepted the connection but said nothing for " +
                         std::to_string(kComPortAgreed / 1000) + " s"};
        }
        return false;
    }

    // Waits for the server's answer to SET-BAUDRATE until the deadline, and checks it.
    bool AwaitRate(int baudRate, const TickDeadline &deadline, OpenError &error) {
        const std::optional<std::string> answer = AwaitAnswer(rfc2217::kSetBaudRate, deadline);
        if (!answer) {
            if (Interrupted()) {
                return FailInterrupted("while the rate was being set", error);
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
        if (*rate != static_cast<std::uint32_t>(baudRate)) {
            error = {OpenErrorKind::SettingsRefused, 0,
                     std::to_string(baudRate) + " baud asked, the server set " +
                         std::to_string(*rate)};
            return false;
        }
        return CheckLineAnswers(error);
    }

    // Data bits, parity and stop bits answered with other values than asked refuse the open;
    // the answers to the modem lines are not examined (servers differ there).
    bool CheckLineAnswers(OpenError &error) const {
        const std::array<std::pair<rfc2217::Command, std::uint8_t>, 3> asked{{
            {rfc2217::kSetDataSize, rfc2217::kDataBits8},
            {rfc2217::kSetParity, rfc2217::kParityNone},
            {rfc2217::kSetStopSize, rfc2217::kStopBits1},
        }};
        for (const auto &[command, value] : asked) {
            const std::optional<std::string> &answer = m_answers[command];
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

    // Purges the server's `buffers` and drops every byte that came before its answer, waiting
    // for that answer until the deadline.
    bool PurgeServer(std::uint8_t buffers, const TickDeadline &deadline, OpenError &error) {
        m_dropping = true;
        if (!SendCommands({rfc2217::CommandValue(rfc2217::kPurgeData, buffers)}, deadline, error)) {
            return false;
        }
        if (!AwaitAnswer(rfc2217::kPurgeData, deadline)) {
            if (Interrupted()) {
                return FailInterrupted("while the buffers were being purged", error);
            }
            Event("no answer to PURGE-DATA; what came before is dropped");
        }
        m_dropping = false;
        return CheckLineAnswers(error);
    }

    std::optional<std::string> AwaitAnswer(rfc2217::Command command, const TickDeadline &deadline) {
        while (!m_answers[command] && !Interrupted() && !deadline.Passed()) {
            Wait(deadline);
        }
        return m_answers[command];
    }

    bool SendCommands(const std::vector<std::string> &values, const TickDeadline &deadline,
                      OpenError &error) {
        std::string wire;
        for (const std::string &value : values) {
            // An answer counts only when it comes after its command.
            const auto code = static_cast<std::uint8_t>(value[0]);
            if (code < m_answers.size()) {
                m_answers[code].reset();
            }
            Event("sent " + rfc2217::DescribeCommand(value));
            wire += TelnetSubnegotiation(rfc2217::kComPortOption, value);
        }
        return SendWire(wire, deadline, error);
    }

    bool SendWire(const std::string &bytes, const TickDeadline &deadline, OpenError &error) {
        const IoStatus status = Send(bytes, deadline);
        if (status == IoStatus::Done) {
            return true;
        }
        if (status == IoStatus::Lost) {
            return FailInterrupted("while sending the settings", error);
        }
        error = {OpenErrorKind::NoAnswer, 0, "the server took nothing in time"};
        return false;
    }

    // Sends, holding back while the server has suspended the flow, until the deadline.
    IoStatus Send(std::string_view bytes, const TickDeadline &deadline) {
        while (m_suspended && !m_lost && !deadline.Passed()) {
            Wait(deadline);
        }
        if (m_lost) {
            return IoStatus::Lost;
        }
        if (m_suspended) {
            return IoStatus::Failed;
        }
        return SendNow(bytes, deadline);
    }

    // Sends whatever the flow control says: the answers to the server's options.
    IoStatus SendNow(std::string_view bytes, const TickDeadline &deadline) {
        if (m_lost) {
            return IoStatus::Lost;
        }
        const IoStatus status = m_stream->Send(bytes, deadline);
        if (status == IoStatus::Lost) {
            m_lost = true;
        }
        return status;
    }

    IoStatus Flush() {
        const TickDeadline deadline(m_clock.now, kWrite);
        SendReplies(deadline);
        if (m_output.empty()) {
            return m_lost ? IoStatus::Lost : IoStatus::Done;
        }
        const IoStatus status = Send(m_output, deadline);
        m_output.clear();
        return status;
    }

    // Sends the answers to the server's options that are waiting. One that cannot be sent in
    // time is dropped: the server then waits for it as long as it likes, but not us.
    void SendReplies(const TickDeadline &deadline) {
        if (!m_replies.empty()) {
            SendNow(m_replies, deadline);
            m_replies.clear();
        }
    }

    // Waits until something arrives or the deadline, takes it in, and answers it.
    void Wait(const TickDeadline &deadline) {
        m_stream->WaitReadable(deadline);
        Pump();
        SendReplies(deadline);
    }

    // Takes in what has arrived, up to kReceiveBytes and as far as the buffer has room.
    void Pump() {
        std::array<char, kReceiveBytes> raw{};
        std::size_t budget = kReceiveBytes;
        while (!m_endOfStream && budget > 0) {
            const std::size_t room =
                std::min(budget, kReceiveBytes - std::min(kReceiveBytes, Pending()));
            if (room == 0) {
                return;
            }
            const ReadResult got = m_stream->Receive(raw.data(), static_cast<int>(room));
            if (got.status == IoStatus::Lost) {
                m_endOfStream = true;
                m_lost = true;
                return;
            }
            if (got.status != IoStatus::Done || got.count <= 0) {
                return;
            }
            budget -= std::min(budget, static_cast<std::size_t>(got.count));
            m_heardAnything = true;
            const std::string_view bytes(raw.data(), static_cast<std::size_t>(got.count));
            if (!m_telnet) {
                m_received.append(bytes);
                continue;
            }
            std::string data;
            std::vector<TelnetEvent> events;
            m_decoder.Feed(bytes, data, events);
            std::size_t taken = 0;
            for (const TelnetEvent &event : events) {
                TakeData(std::string_view(data).substr(taken, event.at - taken));
                taken = event.at;
                Handle(event);
            }
            TakeData(std::string_view(data).substr(taken));
        }
    }

    void TakeData(std::string_view data) {
        if (!m_dropping) {
            m_received.append(data);
            return;
        }
        m_serverText.append(
            data.substr(0, kServerTextBytes - std::min(kServerTextBytes, m_serverText.size())));
    }

    void Handle(const TelnetEvent &event) {
        using Kind = TelnetEvent::Kind;
        Option &option = m_options[event.option];
        switch (event.kind) {
        case Kind::Do:
        case Kind::Dont:
        case Kind::Will:
        case Kind::Wont:
            if (++option.negotiations > kMaxNegotiations) {
                // A loop: no more answers to this option, and an open that waits ends.
                option.negotiations = kMaxNegotiations;
                m_looping = event.option;
                return;
            }
            Negotiation(event.kind, event.option, option);
            break;
        case Kind::Subnegotiation:
            if (event.option == rfc2217::kComPortOption && !event.value.empty()) {
                ComPortCommand(event.value);
            }
            break;
        }
    }

    void Negotiation(TelnetEvent::Kind kind, std::uint8_t code, Option &option) {
        using Kind = TelnetEvent::Kind;
        const bool ourSide = kind == Kind::Do || kind == Kind::Dont;
        OptionState &state = ourSide ? option.ours : option.theirs;
        if (kind == Kind::Dont || kind == Kind::Wont) {
            if (code == rfc2217::kComPortOption && state != OptionState::Yes) {
                m_comPortRefused = true;
            }
            state = OptionState::No;
            return;
        }
        if (state == OptionState::Yes) {
            return;
        }
        std::uint8_t reply = 0;
        if (IsAccepted(code)) {
            reply = ourSide ? telnet::kWill : telnet::kDo;
            const bool alreadyAsked = state == OptionState::Asked;
            state = OptionState::Yes;
            if (alreadyAsked) {
                return;
            }
        } else {
            if (option.refused) {
                return;
            }
            option.refused = true;
            reply = ourSide ? telnet::kWont : telnet::kDont;
        }
        // Sent by the wait that took this in, within its deadline.
        m_replies += TelnetNegotiation(reply, code);
    }

    void ComPortCommand(const std::string &value) {
        const auto code = static_cast<std::uint8_t>(value[0]);
        const std::uint8_t command =
            code >= rfc2217::kServerOffset ? code - rfc2217::kServerOffset : code;
        switch (command) {
        case rfc2217::kNotifyLineState:
        case rfc2217::kNotifyModemState:
            return; // unasked; nothing here depends on the line's state
        case rfc2217::kFlowControlSuspend:
            m_suspended = true;
            break;
        case rfc2217::kFlowControlResume:
            m_suspended = false;
            break;
        case rfc2217::kSignature:
            if (code < rfc2217::kServerOffset) {
                return; // the server asks for ours; giving none is allowed
            }
            Event("server signature \"" + EscapeForTrace(value.substr(1)) + "\"");
            return;
        default:
            if (code < rfc2217::kServerOffset || command >= m_answers.size()) {
                return;
            }
            m_answers[command] = value.substr(1);
            if (command == rfc2217::kPurgeData) {
                // What follows the purge's answer, even in the same packet, is the instrument's.
                m_dropping = false;
            }
            break;
        }
        Event("answer " + rfc2217::DescribeCommand(value));
    }

    void Event(const std::string &text) const {
        if (m_sink) {
            m_sink("Network: " + text + ".\r\n");
        }
    }

    std::unique_ptr<ByteStream> m_stream;
    bool m_telnet;
    TickClock m_clock;
    DeviceEventSink m_sink;
    TelnetDecoder m_decoder;
    std::array<Option, 256> m_options{};
    std::array<std::optional<std::string>, rfc2217::kPurgeData + 1> m_answers{};
    bool m_comPortRefused = false;
    bool m_heardAnything = false;
    bool m_suspended = false;
    bool m_lost = false;
    // Set when the stream has ended; until then, a link lost to a failed send may still have
    // what the server said before it went waiting to be read.
    bool m_endOfStream = false;
    std::optional<std::uint8_t> m_looping; // the option the server keeps asking about
    // While set, data from the server is not the instrument's (before the purge's answer).
    bool m_dropping;
    std::string m_serverText; // the start of what was dropped, to explain a failed open
    std::string m_received;   // data for the reader: [m_begin, end)
    std::size_t m_begin = 0;
    std::string m_output;  // data not yet sent, already escaped
    std::string m_replies; // answers to the server's options not yet sent
};

class NetworkBackend final : public SerialBackend {
public:
    NetworkBackend(NetworkConnector connect, TickClock clock)
        : m_connect(std::move(connect)), m_clock(std::move(clock)) {}

    std::unique_ptr<SerialDevice> Open(const std::string &devicePath, int baudRate,
                                       OpenError &error) override {
        std::string problem;
        const std::optional<PortUrl> url = ParsePortUrl(devicePath, problem);
        if (!url) {
            error = {OpenErrorKind::BadPortName, 0, problem};
            return nullptr;
        }
        const bool telnet = url->scheme == PortScheme::Rfc2217;
        const TickDeadline open(m_clock.now, telnet ? kRfc2217Open : kRawOpen);
        std::unique_ptr<ByteStream> stream =
            m_connect(url->host, url->port, open.Within(kConnect), error);
        if (!stream) {
            return nullptr;
        }
        if (m_sink) {
            m_sink("Network: connected to " + EscapeForTrace(url->host) + " port " +
                   std::to_string(url->port) + ".\r\n");
        }
        auto device = std::make_unique<NetworkDevice>(std::move(stream), telnet, m_clock, m_sink);
        if (telnet ? !device->Negotiate(baudRate, open, error) : !device->Settle(open, error)) {
            return nullptr;
        }
        return device;
    }

    void SetEventSink(const DeviceEventSink &sink) override { m_sink = sink; }

private:
    NetworkConnector m_connect;
    TickClock m_clock;
    DeviceEventSink m_sink;
};

} // namespace

std::unique_ptr<SerialBackend> MakeNetworkSerialBackend(NetworkConnector connect, TickClock clock) {
    return std::make_unique<NetworkBackend>(std::move(connect), std::move(clock));
}

std::unique_ptr<SerialBackend> MakeNetworkSerialBackend() {
    return MakeNetworkSerialBackend(
        [](const std::string &host, int port, const TickDeadline &deadline, OpenError &error) {
            return std::unique_ptr<ByteStream>(TcpSocket::Connect(host, port, deadline, error));
        },
        SystemTickClock());
}

} // namespace pelmora
