/*
 * Carries out the history command. It parses the filter and locates the record file, then reads
 * every record and names damaged lines on standard error. It keeps the records that pass the
 * port-or-serial and --since filters, and prints them as a table or as one JSON object per line.
 * Having no record file, or no matching record, is success with nothing printed; only a file that
 * cannot be read fails.
 */
#include "tools/cli/commands/Commands.h"

#include "record/HistoryTable.h"
#include "record/RecordFile.h"
#include "serial/ports/PortMap.h"
#include "text/OutsideText.h"
#include "tools/cli/arguments/HistoryRequest.h"
#include "tools/cli/reports/JsonOutput.h"

#include <iostream>

namespace pelmora::cli {

namespace {

constexpr const char *kHistoryHelp =
    R"(Usage: pelmora-cli history [--json] [--since=DATE] [PORT|SERIAL]

Prints the record of the resets done on this computer by this user, oldest first: time (UTC),
port, the instrument's serial number, what was erased, and the outcome. Prints nothing when
there is no record.

  PORT|SERIAL     only the resets on this port (as it was named, COM<n>, <n>, its device
                  path or URL) or of the instrument with this serial number
  --since=DATE    only the resets from DATE on, in UTC: YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]
  --json          print each record as it is kept, one JSON object per line

Every reset by pelmora-cli or the window that got as far as opening its port is recorded,
whatever its outcome: the time, the user name, the host name, Pelmora's version, the port,
the instrument's identity and serial number, the answers to the two questions, the lines sent
and the outcome. The record is kept in $XDG_STATE_HOME/pelmora/resets.jsonl (else
~/.local/state/pelmora/resets.jsonl; on Windows %LOCALAPPDATA%\Pelmora\resets.jsonl), or in
the file that PELMORA_RECORD_FILE names. Set PELMORA_RECORD_FILE to an empty value, or give
reset --no-record, to keep no record. Damaged lines of the file are skipped and named on
standard error.
Exit status: 0 done (also when there is no record), 1 the record could not be read, 2 wrong
usage, 4 output could not be written.
)";

// A record must pass both filters. The since test compares the record's time text with the given
// date as plain strings. A time that begins with that date therefore counts as at or after it,
// because a longer string with the same prefix compares greater. With --since, a record that has
// no time, or a time that is not a string, is left out.
bool Wanted(const RecordJson &record, const HistoryRequest &request) {
    if (request.of && !RecordIsOf(record, *request.of)) {
        return false;
    }
    if (request.since) {
        const auto time = record.find("time");
        return time != record.end() && time->is_string() &&
               time->get_ref<const std::string &>() >= *request.since;
    }
    return true;
}

} // namespace

int RunHistoryCommand(const Arguments &args) {
    if (AsksForHelp(args)) {
        std::cout << kHistoryHelp;
        return kExitSuccess;
    }
    HistoryRequest request;
    if (const std::optional<std::string> problem = ParseHistoryRequest(args, request)) {
        return UsageError(*problem);
    }
    // Without a path there is nothing to show, and that is not an error.
    const std::optional<std::filesystem::path> file = RecordFilePath();
    if (!file) {
        return kExitSuccess; // no record is kept
    }
    const RecordsRead read = ReadRecords(*file);
    // Only a file that cannot be read at all fails; damaged lines inside a readable file do not
    // stop the listing.
    if (read.error) {
        std::cerr << "pelmora-cli: the record could not be read: "
                  << EscapeOutsideTextForPeople(*read.error) << "\n";
        return kExitFailure;
    }
    // Each damaged line is named as FILE:LINE on standard error, and the remaining records are
    // still shown.
    for (const long line : read.damagedLines) {
        std::cerr << "pelmora-cli: " << EscapeOutsideTextForPeople(PathText(*file)) << ":" << line
                  << ": a damaged line, skipped\n";
    }
    std::vector<RecordJson> shown;
    for (const RecordJson &record : read.records) {
        if (Wanted(record, request)) {
            shown.push_back(record);
        }
    }
    // Returning before HistoryTable means an empty selection prints nothing at all on standard
    // output.
    if (shown.empty()) {
        return kExitSuccess;
    }
    // With --json each kept record is printed as it is stored, one object per line, with no outer
    // array.
    if (request.json) {
        for (const RecordJson &record : shown) {
            PrintJson(record);
        }
    } else {
        std::cout << HistoryTable(shown);
    }
    return kExitSuccess;
}

} // namespace pelmora::cli
