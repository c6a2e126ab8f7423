#pragma once

// A program's output as its lines, without their line ends.
#include <sstream>
#include <string>
#include <vector>

namespace pelmora::test {

inline std::vector<std::string> OutputLines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace pelmora::test
