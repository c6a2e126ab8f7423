/*
 * Handles a raw TCP port: the open only waits a short settle time to see whether the server drops
 * the connection, and every received byte goes to the link's data unchanged.
 */
#include "serial/network/RawTcpDevice.h"

#include "serial/network/NetworkBounds.h"

namespace pelmora {

bool RawTcpDevice::Settle(const TickDeadline &open, OpenError &error) {
    const TickDeadline settle = open.Within(network_bounds::kRawSettle);
    while (!Link().Lost() && !settle.Passed()) {
        Wait(settle);
    }
    if (!Link().Lost()) {
        return true;
    }
    // Pumped once more so the server's last bytes, such as a notice that it serves another client,
    // are in the text quoted by the error.
    Pump();
    error = LostLinkError("at once", Link().Data().substr(0, kServerTextBytes));
    return false;
}

RateChange RawTcpDevice::ChangeRate(int /*baudRate*/, OpenError & /*error*/) {
    Purge();
    return RateChange::Done;
}

void RawTcpDevice::Pump() {
    Link().Receive([this](std::string_view bytes) { Link().Append(bytes); });
}

} // namespace pelmora
