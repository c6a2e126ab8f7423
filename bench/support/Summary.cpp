/*
 * Reduces repeated measurements to median, minimum and maximum, and formats them as one line of
 * text.
 */
#include "bench/support/Summary.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace pelmora::bench {

Summary Summarize(std::vector<double> values) {
    if (values.empty()) {
        throw std::invalid_argument("no values to summarize");
    }
    // values is a copy, so sorting leaves the caller's vector untouched.
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    const double median =
        values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {median, values.front(), values.back()};
}

std::string FormatSummary(const Summary &summary) {
    // snprintf truncates anything beyond 64 bytes instead of overrunning the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f [%.2f .. %.2f]", summary.median, summary.min,
                  summary.max);
    return text;
}

} // namespace pelmora::bench
