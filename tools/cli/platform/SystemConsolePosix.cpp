/*
 * Tells whether port n is the system console: a port with no device path never is; otherwise
 * IsSystemConsole decides.
 */
#include "tools/cli/platform/SystemConsole.h"

#include "serial/local/SerialTerminalLinux.h"

namespace pelmora::cli {

bool IsSystemConsolePort(const PortNames &names, int n) {
    const std::string path = names.DevicePath(n);
    return !path.empty() && IsSystemConsole(path, names.Roots().sysClassTty);
}

} // namespace pelmora::cli
