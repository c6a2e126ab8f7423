#pragma once

#include "bench/support/Cost.h"

#include <chrono>
#include <ctime>

namespace pelmora::bench {

// Wall time and this process's CPU time since it was started. Work done by other processes
// (the simulated instrument, children) does not count.
class Stopwatch {
public:
    Stopwatch();
    Cost Elapsed() const;

private:
    std::chrono::steady_clock::time_point m_wallStart;
    timespec m_cpuStart{};
};

} // namespace pelmora::bench
