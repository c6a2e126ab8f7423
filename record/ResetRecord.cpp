/*
 * Builds the JSON record of one reset from who ran it, the port and what the procedure heard, and
 * turns it into one line of the file. Members are added in a fixed order, which ordered_json
 * keeps, and empty text is stored as null. Every piece of text from the instrument (the identity,
 * its four fields and each line sent) goes through EscapeForTrace first. Outcomes and answers are
 * written as fixed words, so that readers such as the history table can compare them.
 */
#include "record/ResetRecord.h"

#include "instrument/HeardIdentity.h"
#include "text/TraceText.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace pelmora {

namespace {

RecordJson AnswerJson(const std::optional<bool> &answer) {
    // No value gives "not-asked", Yes gives "yes" and No gives "no".
    return !answer ? "not-asked" : *answer ? "yes" : "no";
}

// The four fields of an identity in the usual form "maker,model,serial,firmware"; none for
// any other form.
std::optional<std::vector<std::string>> IdentityFields(std::string_view identity) {
    // Line ends are stripped first, so that the firmware field does not carry them.
    while (!identity.empty() && (identity.back() == '\n' || identity.back() == '\r')) {
        identity.remove_suffix(1);
    }
    std::vector<std::string> fields;
    // Splits at each comma; the piece after the last comma is taken whole because substr with npos
    // runs to the end. Only spaces are trimmed, so "maker, model ,42,1.0\r\n" gives "maker",
    // "model", "42" and "1.0".
    for (;;) {
        const std::size_t comma = identity.find(',');
        std::string_view field = identity.substr(0, comma);
        while (!field.empty() && field.front() == ' ') {
            field.remove_prefix(1);
        }
        while (!field.empty() && field.back() == ' ') {
            field.remove_suffix(1);
        }
        fields.push_back(EscapeForTrace(field));
        if (comma == std::string_view::npos) {
            break;
        }
        identity.remove_prefix(comma + 1);
    }
    // Any other count, including the single empty field of an empty identity, gives none.
    if (fields.size() != 4) {
        return std::nullopt;
    }
    return fields;
}

RecordJson OrNull(const std::string &text) {
    // Empty text becomes null rather than "".
    return text.empty() ? RecordJson(nullptr) : RecordJson(text);
}

} // namespace

std::string ResetOutcomeName(ResetOutcome outcome) {
    switch (outcome) {
    case ResetOutcome::Success:
        return "reset";
    case ResetOutcome::NoPortSelected:
        return "no-port";
    case ResetOutcome::OpenFailed:
        return "open-failed";
    case ResetOutcome::ReopenFailed:
        return "reopen-failed";
    case ResetOutcome::InstrumentNotFound:
        return "not-found";
    case ResetOutcome::ConnectionLost:
        return "connection-lost";
    case ResetOutcome::AnswerInterrupted:
        return "answer-interrupted";
    case ResetOutcome::Stopped:
        // The two ways of stopping have distinct names: an unanswered question gives
        // "answer-interrupted", a stop request gives "interrupted".
        return "interrupted";
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return {};
}

std::string UtcTimeText(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // Rounding down to the millisecond and then to the day leaves a time of day from 0 up to 24
    // hours, so each clock field fits in two digits, as in 18:33:30.123.
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day date(day);
    const hh_mm_ss clock(ms - day);
    // 40 bytes hold the 24 characters of the text with room to spare.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()),
                  int(clock.subseconds().count()));
    return text;
}

RecordJson MakeResetRecord(const RecordedRun &run, const RecordedPort &port, ResetOutcome outcome,
                           const ResetHeard &heard) {
    RecordJson record;
    record["time"] = UtcTimeText(run.time);
    record["user"] = run.user;
    record["host"] = run.host;
    record["version"] = run.version;
    record["program"] = port.program;
    record["port"] = port.named;
    record["port_number"] = port.number;
    record["device"] = port.device;
    record["description"] = OrNull(port.description);
    const ConnectResult &connection = heard.connection;
    const bool found = connection.status == ConnectStatus::Connected;
    // A rate is stored only when the search connected; a failed search stores null.
    record["rate"] = found ? RecordJson(connection.baudRate) : RecordJson(nullptr);
    // The identity found, or the last one heard by a search that failed.
    const ConnectionAttempt *heardIdentity = IdentityAttempt(connection);
    // With no attempt that heard an identity, the identity and its four fields are all null.
    const std::string identity = heardIdentity != nullptr ? heardIdentity->reply : "";
    record["identity"] = OrNull(EscapeForTrace(identity));
    const auto fields = IdentityFields(identity);
    const char *names[] = {"maker", "model", "serial", "firmware"};
    for (int i = 0; i < 4; ++i) {
        // When the identity is not in four-field form, all four members are still written as null,
        // so every record has the same members.
        record[names[i]] = fields ? OrNull((*fields)[i]) : RecordJson(nullptr);
    }
    record["erase_saved"] = AnswerJson(heard.eraseSaved);
    record["reset_calibration"] = AnswerJson(heard.resetCalibration);
    RecordJson sent = RecordJson::array();
    // Lines are kept in the order they were sent, escaped; ErasedText later looks for reset lines
    // among them.
    for (const ErrorQuery &query : heard.afterIdentity) {
        sent.push_back(EscapeForTrace(query.line));
    }
    record["lines_sent"] = std::move(sent);
    record["outcome"] = ResetOutcomeName(outcome);
    return record;
}

std::string RecordLine(const RecordJson &record) {
    // An indent of -1 puts the whole record on one line, and ensure_ascii false leaves UTF-8 as it
    // is. Invalid bytes are replaced rather than thrown on. The newline makes it one whole line
    // for AppendRecordLine.
    return record.dump(-1, ' ', false, RecordJson::error_handler_t::replace) + '\n';
}

} // namespace pelmora
