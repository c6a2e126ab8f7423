#pragma once

#include "tools/cli/arguments/OptionTable.h"

#include <optional>
#include <string>

namespace pelmora::cli {

// How a command reports, besides its own result: the options that identify, reset and mem
// share.
struct OutputOptions {
    bool json = false;                // one JSON object on standard output, for scripts
    std::optional<std::string> trace; // trace the serial line: "" to standard error, or a file
};

// --json, --trace and --trace=FILE, taken into `output`.
void AddOutputOptions(OptionTable &options, OutputOptions &output);

} // namespace pelmora::cli
