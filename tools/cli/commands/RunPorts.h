#pragma once

#include "serial/ComPort.h"
#include "serial/ports/PortMap.h"
#include "serial/ports/RunUrls.h"

namespace pelmora::cli {

// The ports as this run of pelmora-cli sees them: this machine's port map, with the URLs that the
// command line names numbered for the run. main makes it and hands it to the command.
class RunPorts {
public:
    RunPorts() = default;
    RunPorts(const RunPorts &) = delete;
    RunPorts &operator=(const RunPorts &) = delete;

    // The map read afresh (environment, ports files), with the run's URLs.
    PortMap Map();
    // What the run's ports open: the map read afresh at every open, so that an open follows the
    // ports files as the port list does.
    CComPort::PortResolver Resolver();
    // A port object that opens what Resolver says.
    CComPort MakePort();

private:
    RunUrls m_urls;
};

} // namespace pelmora::cli
