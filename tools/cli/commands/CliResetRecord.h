#pragma once

#include "instrument/ResetProcedure.h"
#include "tools/cli/arguments/ResetRequest.h"
#include "tools/cli/commands/RunPorts.h"

#include <optional>
#include <string>

namespace pelmora::cli {

// The record of one reset from the command line: written when the procedure knows the outcome,
// before it is reported; a failure to write it said after the outcome.
class CliResetRecord {
public:
    CliResetRecord(const ResetRequest &request, RunPorts &ports)
        : m_request(request), m_ports(ports) {}

    // What the reset procedure calls with its outcome; writes the record unless --no-record.
    ResetEnded Keeper();
    // Says on standard error, in one sentence, that the record could not be written, if so, and
    // returns the exit status to end with: `status`, or kExitOutputFailed with --record-required.
    int Finish(int status) const;

private:
    const ResetRequest &m_request;
    RunPorts &m_ports;
    std::optional<std::string> m_problem;
};

} // namespace pelmora::cli
