/*
 * Help text for PORT on Windows, where the ports are the COM names that Windows itself knows.
 */
#include "tools/cli/PortsHelp.h"

namespace pelmora::cli {

const char *const kPortsHelp =
    R"help(PORT is COM<n> or <n> (1-255), or the device path \\.\COM<n>.
The ports are those that Windows knows by a COM name, as Device Manager shows them
under "Ports (COM & LPT)". A port that another program has open can't be used.
)help";

} // namespace pelmora::cli
