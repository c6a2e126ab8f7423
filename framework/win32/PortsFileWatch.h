#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pelmora {

// Notices a change of the ports files, which Windows announces to no window: each file's
// presence, size and time of last writing, compared with the last look. Cheap enough for a
// look every second.
class PortsFileWatch {
public:
    // The window timer whose ticks are the looks; the framework keeps this id for itself.
    static constexpr std::uintptr_t kTimerId = 0x5046;
    static constexpr unsigned kPeriodMs = 1000;

    PortsFileWatch();
    // True when a file came, went or was written since the last look.
    bool Changed();

private:
    struct Look {
        bool present = false;
        std::uint64_t size = 0;
        std::uint64_t written = 0;
        bool operator==(const Look &) const = default;
    };
    std::vector<Look> LookNow() const;

    std::vector<std::filesystem::path> m_files;
    std::vector<Look> m_last;
};

} // namespace pelmora
