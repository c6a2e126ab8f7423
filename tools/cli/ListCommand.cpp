#include "tools/cli/Commands.h"

#include "serial/PortNames.h"

#include <iostream>

namespace pelmora::cli {

int RunListCommand(const Arguments &args) {
    if (AsksForHelp(args)) {
        std::cout << "Usage: pelmora-cli list\n\nPrints one line per serial port present: "
                     "COM<n>, a tab, the device path, a tab, the description.\n";
        return kExitSuccess;
    }
    if (!args.empty()) {
        return UsageError("list takes no arguments");
    }
    const PortNames names = PortNames::FromEnvironment();
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        if (names.IsPresent(n)) {
            std::cout << "COM" << n << '\t' << names.DevicePath(n) << '\t' << names.Description(n)
                      << '\n';
        }
    }
    return kExitSuccess;
}

} // namespace pelmora::cli
