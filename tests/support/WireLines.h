#pragma once

// The simulator's record of what it received: one "RATE<tab>LINE" a line, the line escaped.
#include <initializer_list>
#include <string>
#include <vector>

namespace pelmora::test {

using Lines = std::vector<std::string>;

// A connection attempt as the simulator records it at one rate.
inline Lines Attempt(const std::string &baud) {
    return {baud + "\t\\r\\n", baud + "\tTERMINAL OFF\\r\\n", baud + "\t*IDN?\\r\\n"};
}

inline Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines &part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The lines alone, for a record whose rates depend on timing.
inline Lines WithoutRates(Lines records) {
    for (std::string &record : records) {
        record.erase(0, record.find('\t') + 1);
    }
    return records;
}

} // namespace pelmora::test
