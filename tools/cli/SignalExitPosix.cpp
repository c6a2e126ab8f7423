#include "tools/cli/SignalExit.h"

#include "serial/HeldPortsPosix.h"

#include <csignal>
#include <unistd.h>

namespace pelmora::cli {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void EndOnSignal(int signal) {
    ReleaseHeldPortsForExit();
    ::_exit(128 + signal);
}

} // namespace

void EndLikeAFailureOnSignals() {
    struct sigaction action {};
    action.sa_handler = EndOnSignal;
    // One ending is enough: the others wait while it runs.
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndingSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    // A reader that went away makes a write fail (EPIPE), reported as lost output, instead of
    // ending the program in the middle of a reset with the port held.
    ::signal(SIGPIPE, SIG_IGN);
    for (const int signal : kEndingSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

} // namespace pelmora::cli
