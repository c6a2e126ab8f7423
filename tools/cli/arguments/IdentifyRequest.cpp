#include "tools/cli/arguments/IdentifyRequest.h"

#include "tools/cli/arguments/PortArgument.h"

namespace pelmora::cli {

std::optional<std::string> ParseIdentifyRequest(const Arguments &args, PortMap &ports,
                                                IdentifyRequest &request) {
    OptionTable options;
    AddOutputOptions(options, request.output);
    std::optional<std::string> port;
    const auto takePort = [&port](const std::string &arg) -> std::optional<std::string> {
        if (port) {
            return "identify takes one port";
        }
        port = arg;
        return std::nullopt;
    };
    if (auto problem = ReadArguments(args, options, takePort)) {
        return problem;
    }
    if (!port) {
        return "no port given";
    }
    return TakePortArgument(*port, ports, request.port);
}

} // namespace pelmora::cli
