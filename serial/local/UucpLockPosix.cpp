#include "serial/local/UucpLockPosix.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace pelmora {

namespace {

// The names a lock file may give the device: its node's name (ttyUSB0), and for a node in a
// folder below /dev its path there with '_' for '/' (pts_3), as lockdev writes it.
std::vector<std::string> LockNames(const std::string &devicePath) {
    std::error_code error;
    const std::filesystem::path device = std::filesystem::canonical(devicePath, error);
    if (error) {
        return {};
    }
    std::vector<std::string> names = {device.filename().string()};
    const std::string path = device.string();
    constexpr std::string_view kDev = "/dev/";
    if (path.compare(0, kDev.size(), kDev) == 0) {
        std::string below = path.substr(kDev.size());
        if (below.find('/') != std::string::npos) {
            for (char &c : below) {
                c = c == '/' ? '_' : c;
            }
            names.push_back(below);
        }
    }
    return names;
}

// The process id in a lock file: ASCII decimal (HDB, "%10d\n"), or a binary int of the old
// format; 0 when it names none.
int LockFilePid(const std::string &lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return 0;
    }
    std::array<char, 32> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    if (got <= 0) {
        return 0;
    }
    const std::string text(buffer.data(), static_cast<size_t>(got));
    const auto first = text.find_first_not_of(" \t");
    if (first != std::string::npos && std::isdigit(static_cast<unsigned char>(text[first]))) {
        long long pid = 0;
        for (size_t i = first; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
             ++i) {
            pid = pid * 10 + (text[i] - '0');
            if (pid > INT32_MAX) {
                return 0;
            }
        }
        return static_cast<int>(pid);
    }
    if (got == sizeof(std::int32_t)) {
        std::int32_t pid = 0;
        std::memcpy(&pid, buffer.data(), sizeof pid);
        return pid > 0 ? pid : 0;
    }
    return 0;
}

bool IsAlive(int pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

std::vector<std::string> SystemUucpLockDirs() {
    return {"/var/lock", "/run/lock"};
}

std::optional<UucpLockHolder> FindUucpLockHolder(const std::string &devicePath,
                                                 const std::vector<std::string> &lockDirs) {
    for (const std::string &name : LockNames(devicePath)) {
        for (const std::string &dir : lockDirs) {
            std::string lockFile = dir;
            lockFile += "/LCK..";
            lockFile += name;
            const int pid = LockFilePid(lockFile);
            if (pid > 0 && pid != ::getpid() && IsAlive(pid)) {
                return UucpLockHolder{pid, lockFile};
            }
        }
    }
    return std::nullopt;
}

} // namespace pelmora
