/*
 * Implements Stopwatch by recording a steady-clock time and the process CPU clock at construction
 * and subtracting both from fresh readings in Elapsed.
 */
#include "bench/support/Stopwatch.h"

namespace pelmora::bench {

namespace {

timespec ProcessCpuNow() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now;
}

double MsBetween(const timespec &from, const timespec &to) {
    // The nanosecond difference may be negative and the sum still comes out right: from 1.9 s to
    // 2.1 s gives 1000 − 800 = 200 ms.
    return static_cast<double>(to.tv_sec - from.tv_sec) * 1e3 +
           static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e6;
}

} // namespace

Stopwatch::Stopwatch()
    : m_wallStart(std::chrono::steady_clock::now()), m_cpuStart(ProcessCpuNow()) {}

Cost Stopwatch::Elapsed() const {
    const timespec cpuNow = ProcessCpuNow();
    const std::chrono::duration<double, std::milli> wall =
        std::chrono::steady_clock::now() - m_wallStart;
    return {wall.count(), MsBetween(m_cpuStart, cpuNow)};
}

} // namespace pelmora::bench
