#pragma once

#include <string>
#include <vector>

namespace pelmora::bench {

// Median and spread of repeated measurements.
struct Summary {
    double median = 0;
    double min = 0;
    double max = 0;
};

// Summary of at least one value.
Summary Summarize(std::vector<double> values);

// "101.62 [101.31 .. 102.05]": the median, then the least and the greatest value.
std::string FormatSummary(const Summary &summary);

} // namespace pelmora::bench
