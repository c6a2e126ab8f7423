#pragma once

#include <string>

namespace pelmora::bench {

// The processor, the number of CPUs and the kernel, for the header of a benchmark's figures.
std::string DescribeMachine();

// The load averages of 1, 5 and 15 minutes, as the kernel reports them: other work on the
// machine shows in the spread of the figures.
std::string LoadAverage();

} // namespace pelmora::bench
