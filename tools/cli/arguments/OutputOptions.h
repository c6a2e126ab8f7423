#pragma once

#include <optional>
#include <string>

namespace pelmora::cli {

// How a command reports, besides its own result: the options that list, identify, reset and
// mem share.
struct OutputOptions {
    bool json = false;                // one JSON object on standard output, for scripts
    std::optional<std::string> trace; // trace the serial line: "" to standard error, or a file
};

// Takes --json, --trace or --trace=FILE into the options; false for any other argument.
bool TakeOutputOption(const std::string &arg, OutputOptions &options);

} // namespace pelmora::cli
