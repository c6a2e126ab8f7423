/*
 * Carries RFC 2217 port data over a NetworkLink. Send waits out a suspended flow. Wait and Pump
 * read the link and pass the bytes to TakeIn, which decodes them and splits the data at each event
 * so data and events keep their order. Replies to option negotiations collect in m_replies, and
 * SendReplies sends them after every Wait. Data goes to the link's reader, or, while dropping,
 * into a capped m_serverText.
 */
#include "serial/network/TelnetDataPath.h"

#include "serial/network/Rfc2217.h"
#include "text/TraceText.h"

#include <algorithm>
#include <vector>

namespace pelmora {

void TelnetDataPath::AddToOutput(std::string &output, unsigned char byte) {
    output += static_cast<char>(byte);
    if (byte == telnet::kIac) {
        output += static_cast<char>(byte);
    }
}

IoStatus TelnetDataPath::Send(std::string_view bytes, const TickDeadline &deadline) {
    // The loop ends once Suspend(false) has been called, the link is lost, or the deadline passes.
    // Each Wait takes in what has arrived in the meantime.
    while (m_suspended && !m_link.Lost() && !deadline.Passed()) {
        Wait(deadline);
    }
    if (m_link.Lost()) {
        return IoStatus::Lost;
    }
    // Still suspended at the deadline gives Failed, which is kept apart from a lost link.
    if (m_suspended) {
        return IoStatus::Failed;
    }
    return m_link.Send(bytes, deadline);
}

bool TelnetDataPath::SendForOpen(const std::string &bytes, const TickDeadline &deadline,
                                 OpenError &error) {
    const IoStatus status = Send(bytes, deadline);
    if (status == IoStatus::Done) {
        return true;
    }
    // A lost link goes through FailInterrupted, which may report a looping negotiation instead.
    if (status == IoStatus::Lost) {
        return FailInterrupted("while sending the settings", error);
    }
    // Every other status, such as Failed from a suspended flow, is reported as NoAnswer.
    error = {OpenErrorKind::NoAnswer, 0, "the server took nothing in time"};
    return false;
}

void TelnetDataPath::SendReplies(const TickDeadline &deadline) {
    if (!m_replies.empty()) {
        // Sent whatever the flow control says.
        m_link.Send(m_replies, deadline);
        m_replies.clear();
    }
}

void TelnetDataPath::Pump() {
    m_link.Receive([this](std::string_view bytes) { TakeIn(bytes); });
}

void TelnetDataPath::Wait(const TickDeadline &deadline) {
    m_link.WaitReadable(deadline);
    Pump();
    SendReplies(deadline);
}

bool TelnetDataPath::FailInterrupted(const std::string &when, OpenError &error) {
    // What the server said before it went may still wait to be read.
    Pump();
    // A loop is named only while the link is up; with the link lost, the loss is reported.
    if (m_options.Looping() && !m_link.Lost()) {
        error = {OpenErrorKind::NotRfc2217, 0,
                 "the server asked about " + TelnetOptionName(*m_options.Looping()) +
                     " again and again"};
    } else {
        error = LostLinkError(when, m_serverText);
    }
    return false;
}

void TelnetDataPath::TakeIn(std::string_view bytes) {
    std::string data;
    std::vector<TelnetEvent> events;
    m_decoder.Feed(bytes, data, events);
    std::size_t taken = 0;
    for (const TelnetEvent &event : events) {
        // With data "abcd" and events at 1 and 3, this hands on "a", handles the first event, then
        // "bc", handles the second, and finally "d" after the loop.
        TakeData(std::string_view(data).substr(taken, event.at - taken));
        taken = event.at;
        Handle(event);
    }
    TakeData(std::string_view(data).substr(taken));
}

void TelnetDataPath::TakeData(std::string_view data) {
    if (!m_dropping) {
        m_link.Append(data);
        return;
    }
    m_serverText.append(
        data.substr(0, kServerTextBytes - std::min(kServerTextBytes, m_serverText.size())));
}

void TelnetDataPath::Handle(const TelnetEvent &event) {
    if (event.kind != TelnetEvent::Kind::Subnegotiation) {
        // Sent by the wait that took this in, within its deadline.
        m_replies += m_options.Take(event.kind, event.option);
    } else if (event.option == rfc2217::kComPortOption && !event.value.empty()) {
        m_onComPort(event.value);
    }
}

} // namespace pelmora
