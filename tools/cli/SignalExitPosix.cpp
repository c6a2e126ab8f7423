#include "tools/cli/SignalExit.h"

#include "serial/HeldPortsPosix.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace pelmora::cli {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Whether a signal is only noted, and the one noted (0: none yet).
std::atomic<bool> g_noting{false};
std::atomic<int> g_noted{0};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler must reach the flags");

extern "C" void EndOnSignal(int signal) {
    int none = 0;
    if (g_noting.load() && g_noted.compare_exchange_strong(none, signal)) {
        return; // the main flow stops at its next step and reports
    }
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
    // No SA_RESTART: a read of the terminal that a noted signal cuts short returns, so that
    // the question stops there.
    action.sa_flags = 0;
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

void NoteSignalsFromHere() {
    g_noting.store(true);
}

std::optional<Interruption> NotedInterruption() {
    const int signal = g_noted.load();
    if (signal == 0) {
        return std::nullopt;
    }
    const char *abbreviation = ::sigabbrev_np(signal);
    return Interruption{std::string("SIG") + (abbreviation != nullptr ? abbreviation : "?"),
                        128 + signal};
}

} // namespace pelmora::cli
