#pragma once

#include <cstdlib>

namespace pelmora::fuzz {

// Ends the run like a crash, which libFuzzer reports with the input, when an invariant fails.
inline void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace pelmora::fuzz
