#pragma once

#include <string>

namespace pelmora {

// The name of the user this program runs as, as the system knows it.
std::string RecordUserName();
// This machine's name on the network.
std::string RecordHostName();

} // namespace pelmora
