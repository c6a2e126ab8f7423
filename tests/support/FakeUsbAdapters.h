#pragma once

#include "tests/support/SimProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace pelmora::test {

// USB adapters as Linux shows them, for the programs a test runs: each one a COM<n> link of a
// device folder leading through dev/ttyUSB<k> to a terminal (a simulator's), a sysfs that gives
// its IDs and strings, and the link udev would make in a by-id folder. PELMORA_DEVICE_DIR,
// PELMORA_SYS_CLASS_TTY and PELMORA_SERIAL_BY_ID name them for the object's lifetime.
class FakeUsbAdapters {
public:
    FakeUsbAdapters();
    ~FakeUsbAdapters();
    FakeUsbAdapters(const FakeUsbAdapters &) = delete;
    FakeUsbAdapters &operator=(const FakeUsbAdapters &) = delete;

    // An adapter on port n as ttyUSB<k>, leading to `terminal`; its by-id link when it has a
    // serial number, or empty. Strings left empty are not written.
    std::string Add(int n, int k, const std::string &terminal, const std::string &vendorId,
                    const std::string &productId, const std::string &serialNumber,
                    const std::string &product = "FT232R USB UART");
    // The folder that stands for /dev, the device folder, and the whole fixture.
    std::string Dev() const { return m_root + "/dev"; }
    std::string DeviceDir() const { return m_root + "/ports"; }
    const std::string &Root() const { return m_root; }

private:
    std::string m_root;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

} // namespace pelmora::test
