/*
 * Decides whether port n is the system console by checking its device path against the
 * sys-class-tty root; a port with no path is not.
 */
#include "tools/cli/SystemConsole.h"

#include "serial/SerialTerminalPosix.h"

namespace pelmora::cli {

bool IsSystemConsolePort(const PortNames &names, int n) {
    const std::string path = names.DevicePath(n);
    return !path.empty() && IsSystemConsole(path, names.Roots().sysClassTty);
}

} // namespace pelmora::cli
