/*
 * Measures how much later than requested poll() returns when nothing arrives, by polling the read
 * end of an empty pipe repeatedly and summarizing how far each wait exceeded the timeout.
 */
#include "bench/support/PollOvershoot.h"

#include <chrono>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace pelmora::bench {

Summary MeasurePollOvershoot(int waitMs, int runs) {
    // Nothing is ever written to the pipe, so every poll runs to its timeout.
    int quiet[2];
    if (::pipe(quiet) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<double> overshoot;
    for (int i = 0; i < runs; ++i) {
        pollfd nothing{quiet[0], POLLIN, 0};
        const auto started = std::chrono::steady_clock::now();
        ::poll(&nothing, 1, waitMs);
        const std::chrono::duration<double, std::milli> waited =
            std::chrono::steady_clock::now() - started;
        // For example, a 10 ms wait that took 10.08 ms adds 0.08.
        overshoot.push_back(waited.count() - waitMs);
    }
    ::close(quiet[0]);
    ::close(quiet[1]);
    return Summarize(overshoot);
}

} // namespace pelmora::bench
