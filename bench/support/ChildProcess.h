#pragma once

#include "bench/support/Cost.h"

#include <string>
#include <vector>

namespace pelmora::bench {

struct ChildRun {
    Cost cost;
    int exitStatus = -1; // -1 when the program did not exit normally
};

// Runs a program as a whole process, from spawn to reaped, with this process's environment
// and standard input and output on /dev/null. The CPU time is the child's own (user + system,
// from wait4), so the cost of starting the program counts.
ChildRun RunChild(const std::string &path, const std::vector<std::string> &args);

} // namespace pelmora::bench
