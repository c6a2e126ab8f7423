#pragma once

#include "tests/support/SimProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace pelmora::test {

// USB adapters as Linux shows them, for the programs a test runs: each one a COM<n> link of a
// device folder leading to its ttyUSB<k> there, a link to a terminal (a simulator's); a sysfs
// that gives its IDs and strings, and the link udev would make in the folder's serial/by-id.
// PELMORA_DEVICE_DIR, PELMORA_SYS_CLASS_TTY and PELMORA_SERIAL_BY_ID name them for the
// object's lifetime.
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
    // Adapter k is pulled out: its ttyUSB<k>, by-id link and COM<n> go.
    void Unplug(int n, int k);
    // The device folder, which stands for /dev too.
    std::string DeviceDir() const { return m_root + "/dev"; }

private:
    std::string m_root;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

} // namespace pelmora::test
