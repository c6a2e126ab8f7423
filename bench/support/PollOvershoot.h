#pragma once

#include "bench/support/Summary.h"

namespace pelmora::bench {

// How much later than asked poll() returns when nothing arrives: the kernel's timer slack
// (0.1 % of the wait for an ordinary process) plus the wake-up latency. Every reply line that
// runs into its time limit pays this once.
Summary MeasurePollOvershoot(int waitMs, int runs);

} // namespace pelmora::bench
