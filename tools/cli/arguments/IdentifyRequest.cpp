#include "tools/cli/arguments/IdentifyRequest.h"

#include "tools/cli/arguments/PortArgument.h"

namespace pelmora::cli {

std::optional<std::string> ParseIdentifyRequest(const Arguments &args, PortMap &ports,
                                                IdentifyRequest &request) {
    OptionTable options;
    AddOutputOptions(options, request.output);
    std::optional<std::string> port;
    if (auto problem = ReadArguments(args, options, OneOperand(port, "identify takes one port"))) {
        return problem;
    }
    if (!port) {
        return "no port given";
    }
    return TakePortArgument(*port, ports, request.port);
}

} // namespace pelmora::cli
