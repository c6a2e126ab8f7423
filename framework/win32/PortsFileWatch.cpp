/*
 * Polls the ports files' attributes and reports any difference from the previous poll. The
 * constructor takes the first look, so the first Changed call compares against the files as they
 * were at construction.
 */
#include "framework/win32/PortsFileWatch.h"

#include "framework/win32/WinApi.h"
#include "serial/ports/PortsFilePaths.h"

namespace pelmora {

// m_files is declared before m_last, so LookNow already has the paths when it first runs.
PortsFileWatch::PortsFileWatch() : m_files(PortsFilePaths()), m_last(LookNow()) {}

bool PortsFileWatch::Changed() {
    std::vector<Look> now = LookNow();
    const bool changed = now != m_last;
    m_last = std::move(now);
    return changed;
}

std::vector<PortsFileWatch::Look> PortsFileWatch::LookNow() const {
    std::vector<Look> looks;
    for (const std::filesystem::path &file : m_files) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        Look look;
        // A missing or unreadable file gives a Look of zeros, so its coming or going counts as a
        // change.
        if (GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) {
            look.present = true;
            look.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
            look.written = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                           data.ftLastWriteTime.dwLowDateTime;
        }
        looks.push_back(look);
    }
    return looks;
}

} // namespace pelmora
