#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace pelmora {

// The file that PELMORA_PORTS_FILE names, if it is set. One per platform.
std::optional<std::filesystem::path> NamedPortsFile();

// The ports files of this machine, the one that wins first: PELMORA_PORTS_FILE alone when it is
// set, else the user's file and then the machine's. One set per platform.
std::vector<std::filesystem::path> PortsFilePaths();

} // namespace pelmora
