#include "serial/local/SerialTerminalLinux.h"

#include "serial/local/SmallFilePosix.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace pelmora {

namespace {

// Device numbers of the kernel's fixed terminal nodes.
constexpr unsigned kTtyAuxMajor = 5; // /dev/tty 5:0, /dev/console 5:1, /dev/ptmx 5:2
constexpr unsigned kTtyMajor = 4;    // virtual consoles 4:0-63, then ttyS from 4:64
constexpr unsigned kFirstSerialMinor = 64;
constexpr unsigned kPtySlaveMajor = 136; // /dev/pts/N, over up to 8 majors
constexpr unsigned kPtySlaveMajors = 8;

// The kernel's fixed terminal nodes that are no ports, by minor number of major 5; their
// names count as well.
struct FixedNode {
    const char *path;
    const char *reason;
};
constexpr std::array<FixedNode, 3> kFixedNodes{{
    {"/dev/tty", "it is /dev/tty, the terminal of the program that uses it"},
    {"/dev/console", "it is /dev/console, the system console"},
    {"/dev/ptmx", "it is /dev/ptmx, which makes new pseudo-terminals"},
}};

// The controlling terminal of this process, from the tty_nr field of /proc/self/stat.
std::optional<dev_t> ControllingTerminal() {
    const std::string stat = ReadSmallFile("/proc/self/stat").value_or("");
    const auto endOfName = stat.rfind(')');
    if (endOfName == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(endOfName + 1));
    std::string state;
    long long parent = 0;
    long long group = 0;
    long long session = 0;
    long long ttyNumber = 0;
    if (!(fields >> state >> parent >> group >> session >> ttyNumber) || ttyNumber == 0) {
        return std::nullopt;
    }
    const auto encoded = static_cast<unsigned long long>(ttyNumber);
    return makedev((encoded >> 8) & 0xfff, (encoded & 0xff) | ((encoded >> 12) & 0xfff00));
}

// True when rdev is the terminal that this program runs in: its controlling terminal, or the
// terminal on its standard input, output or error.
bool IsOwnTerminal(dev_t rdev) {
    if (ControllingTerminal() == rdev) {
        return true;
    }
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat info {};
        if (::isatty(fd) != 0 && ::fstat(fd, &info) == 0 && info.st_rdev == rdev) {
            return true;
        }
    }
    return false;
}

// True when sysfs files the device under the tty class. Pseudo-terminal slaves are not in
// sysfs; they are known by their numbers.
bool IsTerminal(dev_t rdev, const std::string &sysDevChar) {
    const unsigned majorNumber = major(rdev);
    if (majorNumber >= kPtySlaveMajor && majorNumber < kPtySlaveMajor + kPtySlaveMajors) {
        return true;
    }
    const std::string device =
        sysDevChar + "/" + std::to_string(majorNumber) + ":" + std::to_string(minor(rdev));
    std::array<char, 512> target{};
    const ssize_t length =
        ::readlink((device + "/subsystem").c_str(), target.data(), target.size() - 1);
    if (length <= 0) {
        return false;
    }
    const std::string subsystem(target.data(), static_cast<size_t>(length));
    return subsystem.size() >= 4 && subsystem.compare(subsystem.size() - 4, 4, "/tty") == 0;
}

// The device number in a sysfs "dev" attribute ("4:64\n").
std::optional<dev_t> ParseDeviceNumber(const std::string &text) {
    unsigned majorNumber = 0;
    unsigned minorNumber = 0;
    if (std::sscanf(text.c_str(), "%u:%u", &majorNumber, &minorNumber) != 2) {
        return std::nullopt;
    }
    return makedev(majorNumber, minorNumber);
}

} // namespace

std::optional<std::string> WhyNotASerialTerminal(dev_t rdev, const std::string &sysDevChar) {
    const unsigned majorNumber = major(rdev);
    const unsigned minorNumber = minor(rdev);
    if (majorNumber == kTtyAuxMajor && minorNumber <= 2) {
        return kFixedNodes[minorNumber].reason;
    }
    if (majorNumber == kTtyMajor && minorNumber < kFirstSerialMinor) {
        return "it is a virtual console";
    }
    if (!IsTerminal(rdev, sysDevChar)) {
        return "it is not a terminal";
    }
    if (IsOwnTerminal(rdev)) {
        return "it is the terminal this program runs in";
    }
    return std::nullopt;
}

std::optional<std::string> WhyNotASerialPort(const std::string &path,
                                             const std::string &sysDevChar) {
    // By name first: a container may have no /dev/console, or a pseudo-terminal there.
    std::error_code error;
    const std::string resolved = std::filesystem::weakly_canonical(path, error).string();
    for (const FixedNode &node : kFixedNodes) {
        if (resolved == node.path) {
            return node.reason;
        }
    }
    if (resolved == "/dev/pts/ptmx") {
        return kFixedNodes[2].reason;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        return "it is not a character device";
    }
    return WhyNotASerialTerminal(info.st_rdev, sysDevChar);
}

bool IsSystemConsole(const std::string &path, const std::string &sysClassTty) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        return false;
    }
    std::istringstream names(ReadSmallFile(sysClassTty + "/console/active").value_or(""));
    std::string name;
    while (names >> name) {
        if (name.find('/') != std::string::npos || name == "." || name == "..") {
            continue;
        }
        std::string attribute = sysClassTty;
        attribute += '/';
        attribute += name;
        attribute += "/dev";
        if (ParseDeviceNumber(ReadSmallFile(attribute).value_or("")) == info.st_rdev) {
            return true;
        }
    }
    return false;
}

} // namespace pelmora
