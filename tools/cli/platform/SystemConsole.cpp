/*
 * Builds the standard-error message that says why a command won't talk to a port that is the
 * system console, and how to insist.
 */
#include "tools/cli/platform/SystemConsole.h"

#include "text/OutsideText.h"

namespace pelmora::cli {

std::string ConsoleRefusal(const PortNames &names, int n) {
    return PortName(n) + " (" + EscapeOutsideTextForPeople(names.DevicePath(n)) +
           ") is the system console: the kernel writes its messages there and a login may "
           "listen on it. Nothing was sent. Name it together with " +
           kAllowConsoleOption + " if you do mean it.";
}

} // namespace pelmora::cli
