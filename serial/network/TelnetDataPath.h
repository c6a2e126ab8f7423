#pragma once

#include "serial/network/NetworkLink.h"
#include "serial/network/TelnetCodec.h"
#include "serial/network/TelnetOptions.h"

#include <functional>
#include <string>
#include <string_view>

namespace pelmora {

// The data of an RFC 2217 port inside its Telnet stream. Out: data with 0xFF doubled, held
// back while the server has suspended the flow. In: data read out of the stream for the reader
// (or, until the server's buffers are purged, kept aside as the server's own text), the
// server's option negotiations answered, and its COM port subnegotiations handed on.
class TelnetDataPath {
public:
    // Takes a COM port subnegotiation from the server: the command's code, then its value.
    using ComPortHandler = std::function<void(const std::string &value)>;

    TelnetDataPath(NetworkLink &link, ComPortHandler onComPort)
        : m_link(link), m_onComPort(std::move(onComPort)) {}

    NetworkLink &Link() { return m_link; }
    TelnetOptions &Options() { return m_options; }

    // Adds a data byte to `output` as the wire carries it.
    static void AddToOutput(std::string &output, unsigned char byte);
    // Sends, holding back while the server has suspended the flow, until the deadline.
    IoStatus Send(std::string_view bytes, const TickDeadline &deadline);
    // Sends `bytes` of the open by the deadline; false with the reason in `error`.
    bool SendForOpen(const std::string &bytes, const TickDeadline &deadline, OpenError &error);
    // Sends the answers to the server's options that are waiting. One that cannot be sent in
    // time is dropped: the server then waits for it as long as it likes, but not us.
    void SendReplies(const TickDeadline &deadline);
    // Takes in what has arrived, within the link's bound.
    void Pump();
    // Waits until something arrives or the deadline, takes it in, and answers it.
    void Wait(const TickDeadline &deadline);

    // The server stops or resumes the flow of what we send (it asks by COM port control).
    void Suspend(bool suspended) { m_suspended = suspended; }
    // Data from the server is the server's own from here (until its purge is answered), then
    // the instrument's again.
    void DropData() { m_dropping = true; }
    void KeepData() { m_dropping = false; }
    // The start of what was dropped, to explain a failed open.
    const std::string &ServerText() const { return m_serverText; }
    void ForgetServerText() { m_serverText.clear(); }

    // True when an open cannot go on: the server has gone, or its negotiation loops.
    bool Interrupted() const { return m_link.Lost() || m_options.Looping().has_value(); }
    // Says why an interrupted open failed; `when` tells a plain loss apart. Always false.
    bool FailInterrupted(const std::string &when, OpenError &error);

private:
    void TakeIn(std::string_view bytes);
    void TakeData(std::string_view data);
    void Handle(const TelnetEvent &event);

    NetworkLink &m_link;
    ComPortHandler m_onComPort;
    TelnetDecoder m_decoder;
    TelnetOptions m_options;
    bool m_suspended = false;
    // While set, data from the server is not the instrument's (before the purge's answer).
    bool m_dropping = true;
    std::string m_serverText; // the start of what was dropped
    std::string m_replies;    // answers to the server's options not yet sent
};

} // namespace pelmora
