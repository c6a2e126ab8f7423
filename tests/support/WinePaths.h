#pragma once

// Paths of this side as the Windows programs under Wine see them.
#include <algorithm>
#include <string>

namespace pelmora::test {

// An absolute path of this side on Wine's drive Z:.
inline std::string OnDriveZ(const std::string &path) {
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

} // namespace pelmora::test
