#pragma once

#include "record/ResetRecord.h"

#include <optional>
#include <string>

namespace pelmora {

// Keeps the record of one reset that tried to open its port: appended to the record file, with
// this run's time, user, host and version, unless no record is kept. Returns the one sentence
// that says it could not be written, or nothing.
std::optional<std::string> KeepResetRecord(const RecordedPort &port, ResetOutcome outcome,
                                           const ResetHeard &heard);

} // namespace pelmora
