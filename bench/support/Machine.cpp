/*
 * Collects the processor model, CPU count, kernel and load averages that benchmarks print with
 * their figures, read from /proc and uname.
 */
#include "bench/support/Machine.h"

#include <fstream>
#include <sys/utsname.h>
#include <thread>

namespace pelmora::bench {

namespace {

std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.starts_with("model name")) {
            const auto colon = line.find(':');
            // Skips the colon and the following space: "model name\t: X" yields "X".
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown processor";
}

} // namespace

std::string DescribeMachine() {
    utsname system{};
    ::uname(&system);
    // hardware_concurrency returns 0 when the count cannot be determined.
    return CpuModel() + ", " + std::to_string(std::thread::hardware_concurrency()) + " CPUs, " +
           system.sysname + " " + system.release;
}

std::string LoadAverage() {
    std::ifstream loadavg("/proc/loadavg");
    std::string one, five, fifteen;
    // Only the first three fields are read; the rest of the line is ignored.
    loadavg >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace pelmora::bench
