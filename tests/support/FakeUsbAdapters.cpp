/*
 * Builds a fake /dev, device folder and sysfs tree under a fresh temporary root, shaped the way
 * Linux shows USB serial adapters, and points the programs a test runs at them through environment
 * variables. The constructor makes the empty folders and sets the variables. Each Add writes one
 * adapter's attributes and links. The destructor restores the variables before it deletes the
 * tree, so none is left naming a removed folder.
 */
#include "tests/support/FakeUsbAdapters.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace pelmora::test {

namespace fs = std::filesystem;

namespace {

// Missing parent folders are made first, so an attribute can be the first thing written into a
// device folder; the newline ends the value as a sysfs attribute's does.
void WriteText(const fs::path &path, const std::string &text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text << '\n';
}

} // namespace

FakeUsbAdapters::FakeUsbAdapters() {
    char pattern[] = "/tmp/pelmora-usb-XXXXXX";
    // mkdtemp overwrites the X's in place, so pattern holds the new folder's name afterwards.
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_root = pattern;
    fs::create_directories(DeviceDir());
    fs::create_directories(Dev() + "/serial/by-id");
    fs::create_directories(m_root + "/sys/class/tty");
    m_env.push_back(std::make_unique<ScopedEnv>("PELMORA_DEVICE_DIR", DeviceDir()));
    m_env.push_back(
        std::make_unique<ScopedEnv>("PELMORA_SYS_CLASS_TTY", m_root + "/sys/class/tty"));
    m_env.push_back(std::make_unique<ScopedEnv>("PELMORA_SERIAL_BY_ID", Dev() + "/serial/by-id"));
}

FakeUsbAdapters::~FakeUsbAdapters() {
    m_env.clear();
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

std::string FakeUsbAdapters::Add(int n, int k, const std::string &terminal,
                                 const std::string &vendorId, const std::string &productId,
                                 const std::string &serialNumber, const std::string &product) {
    // k picks both the node name and the USB port: k = 0 gives ttyUSB0 under sys/devices/usb1/1-1.
    const std::string tty = "ttyUSB" + std::to_string(k);
    const fs::path usb = fs::path(m_root) / "sys/devices/usb1" / ("1-" + std::to_string(k + 1));
    WriteText(usb / "idVendor", vendorId);
    WriteText(usb / "idProduct", productId);
    WriteText(usb / "manufacturer", "FTDI");
    if (!product.empty()) {
        WriteText(usb / "product", product);
    }
    if (!serialNumber.empty()) {
        WriteText(usb / "serial", serialNumber);
    }
    // The tty folder sits in an interface folder (1-1:1.0 for k = 0), two levels below the USB
    // device folder that holds the attributes written above.
    const fs::path port = usb / ("1-" + std::to_string(k + 1) + ":1.0") / tty;
    fs::create_directories(port);
    fs::create_directories(fs::path(m_root) / "sys/class/tty" / tty);
    fs::create_symlink(port, fs::path(m_root) / "sys/class/tty" / tty / "device");
    // dev/ttyUSB<k> leads straight to the terminal, and COM<n> reaches it relatively through dev,
    // so the link resolves only inside this fixture.
    fs::create_symlink(terminal, Dev() + "/" + tty);
    fs::create_symlink("../dev/" + tty, DeviceDir() + "/COM" + std::to_string(n));
    if (serialNumber.empty()) {
        return {};
    }
    // Product "FT232R USB UART" with serial "PELMORA-A" becomes
    // usb-FTDI_FT232R_USB_UART_PELMORA-A-if00-port0 once every space in the name is replaced.
    std::string name = "usb-FTDI_" + product + "_" + serialNumber + "-if00-port0";
    std::replace(name.begin(), name.end(), ' ', '_'); // as udev writes it
    const std::string byId = Dev() + "/serial/by-id/" + name;
    fs::create_symlink("../../" + tty, byId);
    return byId;
}

} // namespace pelmora::test
