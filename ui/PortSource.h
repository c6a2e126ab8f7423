#pragma once

#include <functional>
#include <string>

namespace pelmora {

// Where the port list learns which port numbers are present and what each one stands for:
// the ports of this machine, or a table in tests.
struct PortSource {
    std::function<bool(int)> isPresent;
    // Device path or URL, and description, of a present port, shown as its tooltip.
    std::function<std::string(int)> toolTip;
    // Called at the start of every rebuild, before the questions above; may be empty.
    std::function<void()> rescan;
    // Both claims on a number that a local device and a ports file both claim, which a reset
    // must not choose between; empty otherwise. May itself be empty.
    std::function<std::string(int)> claimedTwice;
};

// The ports of this machine: local devices (PELMORA_DEVICE_DIR when set, otherwise /dev on
// Linux and the COM devices on Windows), then the network ports of the ports files. The files
// are read again at every rebuild, and the devices looked at afresh at every question.
PortSource MachinePortSource();

} // namespace pelmora
