// pelmora-sim: the instrument on a pseudo-terminal, for the demo and the tests.
#include "generated/Version.h"
#include "serial/ports/PortNames.h"
#include "tools/sim/DeviceLink.h"
#include "tools/sim/PtyPort.h"
#include "tools/sim/SimOptions.h"
#include "tools/sim/Simulator.h"
#include "tools/sim/TranscriptLog.h"

#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace pelmora::sim;

namespace {

// Prefixes the program name and returns 1, the status main hands back.
int Fail(const std::string &message) {
    std::fprintf(stderr, "pelmora-sim: %s\n", message.c_str());
    return 1;
}

// Stop requests arrive as readable data in the poll loop, so that the loop can tidy up.
int StopSignalsFd() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    // The signals are blocked first; otherwise their default action would end the process before
    // signalfd could report them.
    if (sigprocmask(SIG_BLOCK, &stop, nullptr) != 0)
        return -1;
    // -1 from either step reaches main as the failure value.
    return signalfd(-1, &stop, SFD_CLOEXEC);
}

} // namespace

int main(int argc, char **argv) {
    const ParsedOptions parsed = ParseSimOptions(argc, argv);
    if (parsed.action == ParsedOptions::Action::Help) {
        std::fputs(SimUsage(), stdout);
        return 0;
    }
    if (parsed.action == ParsedOptions::Action::Version) {
        std::printf("pelmora-sim %s\n", pelmora::kVersion);
        return 0;
    }
    if (parsed.action == ParsedOptions::Action::BadUsage) {
        std::fprintf(stderr, "pelmora-sim: %s\n%s", parsed.error.c_str(), SimUsage());
        // Exit status 2 sets bad usage apart from runtime failures, which give 1.
        return 2;
    }
    const SimOptions &options = parsed.options;

    const int stopFd = StopSignalsFd();
    if (stopFd < 0)
        return Fail("cannot set up the stop signals");

    std::string error;
    TranscriptLog log;
    // The log is opened before the port, so an unwritable log path fails before any
    // pseudo-terminal is made.
    if (!options.logPath.empty() && !log.Open(options.logPath, error))
        return Fail(error);
    PtyPort port;
    if (!port.Open(error))
        return Fail(error);
    const std::string name = pelmora::PortName(options.port);
    const std::string linkPath = options.dir + "/" + name;
    DeviceLink link;
    if (!link.Create(linkPath, port.SlavePath(), error))
        return Fail(error);

    // Flushed at once so that a parent reading stdout through a pipe sees the ready line before
    // any traffic starts.
    std::printf("%s %s %s\n", name.c_str(), linkPath.c_str(), port.SlavePath().c_str());
    std::fflush(stdout);

    Simulator simulator(options, port, log);
    const int status = simulator.Run(stopFd);
    // The link is removed whatever Run returned, and Run's status, 0 or 1, is passed on as the
    // exit status.
    link.Remove();
    close(stopFd);
    return status;
}
