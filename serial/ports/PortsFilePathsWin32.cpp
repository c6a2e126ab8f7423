// Where the ports files are on Windows: the user's under the roaming application data, the whole
// machine's (a lab's) under ProgramData.
#include "serial/ports/PortsFilePaths.h"

#include <cstdlib>
#include <utility>

namespace pelmora {

namespace {

// A variable's value, or empty when it is not set; wide, so that any user name works.
std::wstring Environment(const wchar_t *name) {
    const wchar_t *value = ::_wgetenv(name);
    return value != nullptr ? value : L"";
}

} // namespace

std::optional<std::filesystem::path> NamedPortsFile() {
    const std::wstring only = Environment(L"PELMORA_PORTS_FILE");
    return only.empty() ? std::nullopt : std::optional<std::filesystem::path>(only);
}

std::vector<std::filesystem::path> PortsFilePaths() {
    if (std::optional<std::filesystem::path> only = NamedPortsFile()) {
        return {std::move(*only)};
    }
    std::vector<std::filesystem::path> paths;
    for (const wchar_t *root : {L"APPDATA", L"ProgramData"}) {
        const std::filesystem::path folder = Environment(root);
        if (folder.is_absolute()) {
            paths.push_back(folder / L"Pelmora" / L"ports");
        }
    }
    return paths;
}

} // namespace pelmora
