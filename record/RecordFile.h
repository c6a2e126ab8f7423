#pragma once

#include "record/ResetRecord.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

// Where the record of resets is kept: PELMORA_RECORD_FILE when it is set (set and empty: no
// record is kept, and none is given), else this platform's place for the user's own state.
std::optional<std::filesystem::path> RecordFilePath();

// This platform's place for the record: $XDG_STATE_HOME/pelmora/resets.jsonl or
// ~/.local/state/pelmora/resets.jsonl on Linux, %LOCALAPPDATA%\Pelmora\resets.jsonl on Windows;
// empty when the environment names no such place.
std::filesystem::path DefaultRecordFilePath();

// Appends one whole line to the file, making the file and its missing folders (for the user
// alone) first, and returns once it is on the disk. Writers at the same time never tear each
// other's lines. A line that a failed writer left unfinished is closed before this one, so that
// only it is damaged. A file that is not a regular file is refused. Returns why it failed, in
// words that follow "the record could not be written: ", or nothing when it is written.
std::optional<std::string> AppendRecordLine(const std::filesystem::path &file,
                                            const std::string &line);

// The records of a file, oldest first. Lines that are no JSON object are skipped and their
// numbers (from 1) kept; blank lines are skipped alone. A file that does not exist holds no
// record; one that cannot be read, or is not a regular file, gives `error`.
struct RecordsRead {
    std::vector<RecordJson> records;
    std::vector<long> damagedLines;
    std::optional<std::string> error;
};
RecordsRead ReadRecords(const std::filesystem::path &file);

} // namespace pelmora
