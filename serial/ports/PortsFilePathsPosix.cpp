// Where the ports files are on Linux: the user's under the XDG configuration folder, the whole
// machine's (a lab's) under /etc.
#include "serial/ports/PortsFilePaths.h"

#include <cstdlib>
#include <utility>

namespace pelmora {

namespace {

// A variable's value, or empty when it is not set.
std::string Environment(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::optional<std::filesystem::path> NamedPortsFile() {
    const std::string only = Environment("PELMORA_PORTS_FILE");
    return only.empty() ? std::nullopt : std::optional<std::filesystem::path>(only);
}

std::vector<std::filesystem::path> PortsFilePaths() {
    if (std::optional<std::filesystem::path> only = NamedPortsFile()) {
        return {std::move(*only)};
    }
    std::vector<std::filesystem::path> paths;
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    const std::filesystem::path config = Environment("XDG_CONFIG_HOME");
    const std::string home = Environment("HOME");
    if (config.is_absolute()) {
        paths.push_back(config / "pelmora" / "ports");
    } else if (!home.empty()) {
        paths.push_back(std::filesystem::path(home) / ".config" / "pelmora" / "ports");
    }
    paths.emplace_back("/etc/pelmora/ports");
    return paths;
}

} // namespace pelmora
