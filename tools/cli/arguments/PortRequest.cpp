/*
 * Reads the command's own OPTIONS together with the shared output options, and exactly one port
 * operand, into a PortRequest. It returns the first problem found, or nothing when the request can
 * run.
 */
#include "tools/cli/arguments/PortRequest.h"

#include "tools/cli/arguments/PortArgument.h"

#include <utility>

namespace pelmora::cli {

std::optional<std::string> ReadPortRequest(const Arguments &args, OptionTable options,
                                           std::string tooMany, PortMap &ports,
                                           PortRequest &request) {
    AddOutputOptions(options, request.output);
    std::optional<std::string> port;
    if (auto problem = ReadArguments(args, options, OneOperand(port, std::move(tooMany)))) {
        return problem;
    }
    // A missing operand is a problem: these commands do not fall back to every port the way scan
    // does.
    if (!port) {
        return "no port given";
    }
    // The text is kept as it was typed before TakePortArgument turns it into a number, so the
    // reset record can name the port as given.
    request.portNamed = *port;
    return TakePortArgument(*port, ports, request.port);
}

} // namespace pelmora::cli
