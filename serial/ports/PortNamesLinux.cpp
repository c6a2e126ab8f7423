// Port names on Linux: COM<n> is an entry of PELMORA_DEVICE_DIR, or a node of a fixed table
// over /dev, present when it is a serial terminal with hardware behind it.
#include "serial/ports/PortNames.h"

#include "serial/local/SerialTerminalLinux.h"
#include "serial/local/SmallFilePosix.h"
#include "text/AsciiText.h"
#include "text/OutsideText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace pelmora {

namespace {

namespace fs = std::filesystem;

// The Linux names behind the port numbers, in blocks of consecutive numbers. With 32 ttyS
// nodes these are the numbers Wine gives the same devices (ttyUSB0 is COM33).
struct DeviceBlock {
    int firstPort;
    int count;
    std::string_view prefix;
    // Legacy 8250 nodes exist whether or not a UART is behind them.
    bool mayBePhantom;
};

constexpr std::array<DeviceBlock, 5> kDeviceBlocks{{
    {1, 32, "ttyS", true},
    {33, 64, "ttyUSB", false},
    {97, 64, "ttyACM", false},
    {161, 16, "ttyAMA", false},
    {177, 16, "rfcomm", false},
}};

const DeviceBlock *BlockOf(int n) {
    for (const DeviceBlock &block : kDeviceBlocks) {
        if (n >= block.firstPort && n < block.firstPort + block.count) {
            return &block;
        }
    }
    return nullptr;
}

std::string DeviceName(const DeviceBlock &block, int n) {
    return std::string(block.prefix) + std::to_string(n - block.firstPort);
}

bool IsCharacterDevice(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

std::string ReadAttribute(const fs::path &dir, const char *name) {
    const std::optional<std::string> text = ReadSmallFile((dir / name).string());
    return text ? SanitiseText(*text) : std::string();
}

// The serial core writes type 0 (PORT_UNKNOWN) for a legacy node with no UART behind it.
bool HasUart(const std::string &sysClassTty, const std::string &name) {
    const std::string text = ReadSmallFile(sysClassTty + "/" + name + "/type").value_or("");
    const auto begin = text.find_first_not_of(" \t\n");
    if (begin == std::string::npos) {
        return false;
    }
    unsigned type = 0;
    const char *first = text.data() + begin;
    const char *last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, type);
    return error == std::errc() && end != first && type != 0;
}

// The sysfs folder of the USB device that a tty hangs off, if it is on USB.
std::optional<fs::path> UsbDeviceDir(const std::string &sysClassTty, const std::string &name) {
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    std::error_code error;
    fs::path dir = fs::canonical(fs::path(sysClassTty) / name / "device", error);
    if (error) {
        return std::nullopt;
    }
    // The tty's device is a USB interface or a usb-serial port below it; the USB device
    // itself is the first ancestor with an idVendor.
    while (!fs::exists(dir / "idVendor", error)) {
        if (dir == dir.parent_path()) {
            return std::nullopt;
        }
        dir = dir.parent_path();
    }
    return dir;
}

// A USB ID as sysfs writes it ("0403\n"), or empty when it is not four hexadecimal digits.
std::string UsbId(const fs::path &dir, const char *name) {
    const std::string id = ReadAttribute(dir, name);
    return id.size() == 4 && IsHexDigits(id) ? AsciiLower(id) : std::string();
}

// The link of the by-id folder that leads to the tty, the first by name; empty when none does.
std::string ByIdLink(const std::string &serialById, const std::string &name) {
    std::error_code error;
    std::vector<fs::path> links;
    for (fs::directory_iterator it(serialById, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code linkError;
        if (fs::read_symlink(it->path(), linkError).filename() == name && !linkError) {
            links.push_back(it->path());
        }
    }
    return links.empty() ? std::string() : std::min_element(links.begin(), links.end())->string();
}

std::optional<UsbIdentity> UsbIdentityOfTty(const PortNameRoots &roots, const std::string &name) {
    const std::optional<fs::path> dir = UsbDeviceDir(roots.sysClassTty, name);
    if (!dir) {
        return std::nullopt;
    }
    UsbIdentity usb;
    usb.vendorId = UsbId(*dir, "idVendor");
    usb.productId = UsbId(*dir, "idProduct");
    usb.manufacturer = ReadAttribute(*dir, "manufacturer");
    usb.product = ReadAttribute(*dir, "product");
    usb.serialNumber = ReadAttribute(*dir, "serial");
    usb.byIdLink = ByIdLink(roots.serialById, name);
    return usb;
}

// Manufacturer, product, serial number and by-id link of a USB device, e.g. "FTDI FT232R USB
// UART, serial A10K3X, /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3X-if00-port0".
std::string UsbDescription(const UsbIdentity &usb) {
    std::string text = usb.manufacturer;
    if (!usb.product.empty()) {
        text += text.empty() ? usb.product : " " + usb.product;
    }
    if (!usb.serialNumber.empty()) {
        text += (text.empty() ? "serial " : ", serial ") + usb.serialNumber;
    }
    if (!usb.byIdLink.empty()) {
        text += (text.empty() ? "" : ", ") + SanitiseText(usb.byIdLink);
    }
    return text;
}

// Where a COM<n> link of the device directory leads: the first hop, and the tty along the chain
// that has a USB device behind it, if one has. Every hop is tried, since the tty name may sit
// anywhere along the chain (COM3 -> /dev/serial/by-id/usb-... -> ../../ttyUSB0), and a test or
// simulator may link a tty name onwards to another node.
struct LinkChain {
    std::string firstTarget;
    std::string usbTty;
};

LinkChain FollowLink(const std::string &entry, const std::string &sysClassTty) {
    LinkChain chain;
    std::error_code error;
    fs::path hop = entry;
    constexpr int kMaxHops = 40; // the kernel's own limit on nested links
    for (int count = 0; count < kMaxHops; ++count) {
        fs::path target = fs::read_symlink(hop, error);
        if (error) {
            break;
        }
        if (target.is_relative()) {
            target = hop.parent_path() / target;
        }
        if (count == 0) {
            chain.firstTarget = target.lexically_normal().string();
        }
        if (UsbDeviceDir(sysClassTty, target.filename().string())) {
            chain.usbTty = target.filename().string();
            break;
        }
        hop = std::move(target);
    }
    return chain;
}

} // namespace

PortNames::PortNames(PortNameRoots roots) : m_roots(std::move(roots)) {}

PortNames PortNames::FromEnvironment() {
    PortNameRoots roots;
    const char *dir = std::getenv("PELMORA_DEVICE_DIR");
    if (dir != nullptr && *dir != '\0') {
        std::string path = dir;
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        roots.deviceDir = std::move(path);
        // With a folder of stand-in ports, a stand-in sysfs may say which one is the console.
        const char *sysClassTty = std::getenv("PELMORA_SYS_CLASS_TTY");
        if (sysClassTty != nullptr && *sysClassTty != '\0') {
            roots.sysClassTty = sysClassTty;
        }
        // And a stand-in by-id folder which links are the adapters'.
        const char *serialById = std::getenv("PELMORA_SERIAL_BY_ID");
        if (serialById != nullptr && *serialById != '\0') {
            roots.serialById = serialById;
        }
    }
    return PortNames(std::move(roots));
}

std::string PortNames::DevicePath(int n) const {
    if (!IsPortNumber(n)) {
        return {};
    }
    if (m_roots.deviceDir) {
        return *m_roots.deviceDir + "/" + PortName(n);
    }
    const DeviceBlock *block = BlockOf(n);
    if (block == nullptr) {
        return {};
    }
    return m_roots.devDir + "/" + DeviceName(*block, n);
}

bool PortNames::IsPresent(int n) const {
    const std::string path = DevicePath(n);
    if (path.empty() || !IsCharacterDevice(path)) {
        return false;
    }
    if (!m_roots.deviceDir) {
        const DeviceBlock *block = BlockOf(n);
        if (block->mayBePhantom && !HasUart(m_roots.sysClassTty, DeviceName(*block, n))) {
            return false;
        }
    }
    return !WhyNotASerialPort(path, m_roots.sysDevChar);
}

std::string PortNames::Description(int n) const {
    if (!IsPresent(n)) {
        return {};
    }
    // Resetting into the console would disturb the machine: say so before anything else.
    if (IsSystemConsole(DevicePath(n), m_roots.sysClassTty)) {
        return "system console";
    }
    if (const std::optional<UsbIdentity> usb = Usb(n)) {
        if (std::string text = UsbDescription(*usb); !text.empty()) {
            return text;
        }
    }
    if (m_roots.deviceDir) {
        const std::string target = FollowLink(DevicePath(n), m_roots.sysClassTty).firstTarget;
        return target.empty() ? std::string() : SanitiseText("link to " + target);
    }
    return BlockOf(n)->mayBePhantom ? "Serial port" : "";
}

std::optional<UsbIdentity> PortNames::Usb(int n) const {
    if (!IsPresent(n)) {
        return std::nullopt;
    }
    const std::string tty = m_roots.deviceDir
                                ? FollowLink(DevicePath(n), m_roots.sysClassTty).usbTty
                                : DeviceName(*BlockOf(n), n);
    return UsbIdentityOfTty(m_roots, tty);
}

std::optional<int> PortNames::NumberForPath(const std::string &path) const {
    if (path.empty()) {
        return std::nullopt;
    }
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        if (DevicePath(n) == path) {
            return n;
        }
    }
    // Another name for the same node: a by-id link, a relative path, a link target.
    struct stat wanted {};
    if (stat(path.c_str(), &wanted) != 0) {
        return std::nullopt;
    }
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        const std::string candidate = DevicePath(n);
        struct stat info {};
        if (!candidate.empty() && stat(candidate.c_str(), &info) == 0 &&
            info.st_dev == wanted.st_dev && info.st_ino == wanted.st_ino) {
            return n;
        }
    }
    return std::nullopt;
}

std::optional<std::string> PortNames::WhyOutsideTheDevices(const std::string &path) const {
    const std::string root = m_roots.deviceDir ? *m_roots.deviceDir : m_roots.devDir;
    if (fs::path(path).lexically_normal().string().starts_with(root + "/")) {
        return std::nullopt;
    }
    return path + " is outside " + root + ": a ports file names only devices there";
}

std::optional<std::string> PortNames::WhyNotAPortNow(const std::string &path) const {
    std::error_code error;
    if (!fs::exists(path, error)) {
        return path + " is not there";
    }
    std::optional<std::string> why = WhyNotASerialPort(path, m_roots.sysDevChar);
    return why ? std::optional<std::string>(path + " is not a serial port: " + *why) : std::nullopt;
}

std::string PortNames::WatchedDirectory() const {
    return m_roots.deviceDir ? *m_roots.deviceDir : m_roots.devDir;
}

} // namespace pelmora
