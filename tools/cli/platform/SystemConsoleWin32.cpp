#include "tools/cli/platform/SystemConsole.h"

namespace pelmora::cli {

// A Windows console on a COM port (Emergency Management Services) is not looked for: the
// port is then held by the system, and opening it fails as for any port in use.
bool IsSystemConsolePort(const PortNames & /*names*/, int /*n*/) {
    return false;
}

} // namespace pelmora::cli
