#pragma once

#include "instrument/ResetProcedure.h"
#include "tools/cli/arguments/ResetRequest.h"

#include <optional>
#include <string>

namespace pelmora::cli {

// The record of one reset from the command line: written when the procedure knows the outcome,
// before it is reported; a failure to write it said after the outcome.
class CliResetRecord {
public:
    explicit CliResetRecord(const ResetRequest &request) : m_request(request) {}

    // What the reset procedure calls with its outcome; writes the record unless --no-record.
    ResetEnded Keeper();
    // Says on standard error, in one sentence, that the record could not be written, if so, and
    // returns the exit status to end with: `status`, or kExitOutputFailed with --record-required.
    int Finish(int status) const;

private:
    const ResetRequest &m_request;
    std::optional<std::string> m_problem;
};

} // namespace pelmora::cli
