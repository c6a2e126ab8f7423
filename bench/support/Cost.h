#pragma once

namespace pelmora::bench {

// What one measured run took.
struct Cost {
    double wallMs = 0;
    double cpuMs = 0; // user + system
};

} // namespace pelmora::bench
