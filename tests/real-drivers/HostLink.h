#pragma once

// What a test inside the real-driver guest asks of the host side of the lane (tests/real-drivers/
// host.py), and what it reads of the host's simulators, through the shared results folder.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::test {

// The results folder that the host shares with the guest.
std::string ResultsDir();

// Sends one request ("plug NAME SERIAL [SIM ARGS...]", "unplug NAME", "stall NAME",
// "unstall NAME") and waits for the host's answer; true when it says "ok".
bool AskHost(const std::string &request);

// True once `condition` holds, polling until `timeout`.
bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout);

// The ttyUSB node (e.g. "ttyUSB1") of the USB adapter with this serial number, if present.
std::optional<std::string> UsbTtyWithSerial(const std::string &serial);

// An attribute of the USB device behind a ttyUSB node as sysfs gives it ("idVendor",
// "serial", ...), without its line end; empty when there is none.
std::string UsbAttribute(const std::string &tty, const std::string &name);

// The COM number Pelmora gives a ttyUSB node (ttyUSB0 is COM33).
std::string ComOfUsbTty(const std::string &tty);

// What a host simulator has received since this object was made: one "RATE<tab>LINE" record a
// line, as pelmora-sim --log writes them.
class SimRecord {
public:
    explicit SimRecord(const std::string &simName);
    // The records written since construction, waiting until they stop growing.
    std::vector<std::string> Since() const;
    // The records written since construction, as they are now.
    std::vector<std::string> SoFar() const;

private:
    std::string m_path;
    std::size_t m_offset;
};

} // namespace pelmora::test
