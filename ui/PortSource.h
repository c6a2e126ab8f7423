#pragma once

#include <functional>
#include <string>

namespace pelmora {

// Where the port list learns which port numbers are present and which device each one is:
// the port names of this machine, or a table in tests.
struct PortSource {
    std::function<bool(int)> isPresent;
    // Device path and description of a present port, shown as its tooltip.
    std::function<std::string(int)> toolTip;
};

// The ports of this machine: PELMORA_DEVICE_DIR when set, otherwise /dev on Linux and the
// COM devices on Windows. Nothing is cached: every question looks at the devices afresh.
PortSource MachinePortSource();

} // namespace pelmora
