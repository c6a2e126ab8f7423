/*
 * Sends one line on the port; only a query then reads one reply line back.
 */
#include "instrument/Conversation.h"

namespace pelmora {

std::string Query(CComPort &port, const char *command) {
    port.Send(command);
    return port.ReadLine(kQueryReplyLimitMs);
}

void Command(CComPort &port, const char *command) {
    port.Send(command);
}

} // namespace pelmora
