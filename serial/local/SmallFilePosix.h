#pragma once

#include <optional>
#include <string>

namespace pelmora {

// Reads a small file of the kernel's whole (a sysfs attribute, /proc/self/stat): at most a
// page, which is all such a file holds. Nothing when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string &path);

} // namespace pelmora
