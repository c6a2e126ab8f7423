/*
 * Keeps one reset's record: it finds the record file, stamps the run with the current time, user,
 * host and version, builds the JSON line and appends it, and turns a failed append into one
 * sentence.
 */
#include "record/KeepRecord.h"

#include "generated/Version.h"
#include "record/RecordAuthor.h"
#include "record/RecordFile.h"

namespace pelmora {

std::optional<std::string> KeepResetRecord(const RecordedPort &port, ResetOutcome outcome,
                                           const ResetHeard &heard) {
    const std::optional<std::filesystem::path> file = RecordFilePath();
    if (!file) {
        // No path means no record is kept, which is not a failure.
        return std::nullopt;
    }
    const RecordedRun run{std::chrono::system_clock::now(), RecordUserName(), RecordHostName(),
                          kVersion};
    if (auto problem =
            AppendRecordLine(*file, RecordLine(MakeResetRecord(run, port, outcome, heard)))) {
        // The problem text follows the colon and gets the closing full stop.
        return "The reset could not be recorded: " + *problem + ".";
    }
    return std::nullopt;
}

} // namespace pelmora
