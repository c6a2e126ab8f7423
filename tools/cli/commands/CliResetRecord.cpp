/*
 * Builds the callback that writes one reset's record when the procedure reports its outcome,
 * keeping any write failure in m_problem. Finish, called afterwards, prints that failure and
 * chooses the exit status.
 */
#include "tools/cli/commands/CliResetRecord.h"

#include "record/KeepRecord.h"
#include "serial/ports/PortMap.h"
#include "serial/ports/PortNames.h"
#include "tools/cli/commands/Commands.h"

#include <iostream>

namespace pelmora::cli {

ResetEnded CliResetRecord::Keeper() {
    if (m_request.noRecord) {
        // An empty ResetEnded: with --no-record nothing is written, so m_problem stays empty and
        // Finish returns the status unchanged.
        return {};
    }
    return [this](ResetOutcome outcome, const ResetHeard &heard) {
        const PortMap ports = m_ports.Map();
        const RecordedPort port{"cli", m_request.portNamed, m_request.port,
                                ports.Address(m_request.port), ports.Description(m_request.port)};
        m_problem = KeepResetRecord(port, outcome, heard);
    };
}

int CliResetRecord::Finish(int status) const {
    if (!m_problem) {
        return status;
    }
    std::cerr << "pelmora-cli: " << *m_problem << '\n';
    // A status that a signal gave stays the signal's.
    const bool endedBySignal = status > 128;
    return m_request.recordRequired && !endedBySignal ? kExitOutputFailed : status;
}

} // namespace pelmora::cli
