/*
 * Parses the identify command as a plain port request, passing an empty table of extra options and
 * its own usage message.
 */
#include "tools/cli/arguments/IdentifyRequest.h"

namespace pelmora::cli {

std::optional<std::string> ParseIdentifyRequest(const Arguments &args, PortMap &ports,
                                                IdentifyRequest &request) {
    return ReadPortRequest(args, {}, "identify takes one port", ports, request);
}

} // namespace pelmora::cli
