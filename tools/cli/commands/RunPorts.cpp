/*
 * Builds port maps, resolvers and port objects for one run, and each build reads the environment
 * and ports files afresh.
 */
#include "tools/cli/commands/RunPorts.h"

namespace pelmora::cli {

PortMap RunPorts::Map() {
    return PortMap::FromEnvironment(&m_urls);
}

CComPort::PortResolver RunPorts::Resolver() {
    return [this](int portNumber) { return Map().Address(portNumber); };
}

CComPort RunPorts::MakePort() {
    return CComPort(MakePlatformSerialBackend(), SystemTickClock(), Resolver());
}

} // namespace pelmora::cli
