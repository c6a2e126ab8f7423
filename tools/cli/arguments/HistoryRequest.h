#pragma once

#include "tools/cli/arguments/Arguments.h"

#include <optional>
#include <string>

namespace pelmora::cli {

// One "pelmora-cli history" as given on the command line.
struct HistoryRequest {
    bool json = false;
    // Only records from this UTC time on: "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or
    // "YYYY-MM-DDTHH:MM:SS", as given.
    std::optional<std::string> since;
    // Only records of this port (as named, COM<n>, <n>, device path or URL) or instrument
    // serial number.
    std::optional<std::string> of;
};

// True when the text is a date or time that --since takes.
bool IsSinceTime(const std::string &text);

// Reads the arguments after "history"; on wrong usage returns what is wrong. Does no I/O.
std::optional<std::string> ParseHistoryRequest(const Arguments &args, HistoryRequest &request);

} // namespace pelmora::cli
