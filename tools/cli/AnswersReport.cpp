/*
 * Turns the answers to the ERR? lines sent after the identity into reports: messages on standard
 * error, the --strict verdict, JSON fields, and a sentence on what a stopped reset sent. Each
 * function classifies every answer with ClassifyErrorAnswer on its own, and every answer from the
 * device passes through EscapeForTrace before it is shown or stored. The functions share no state
 * and can be called in any order.
 */
#include "tools/cli/AnswersReport.h"

#include "instrument/ResetLines.h"
#include "serial/TraceText.h"

#include <algorithm>
#include <iostream>

namespace pelmora::cli {

namespace {

namespace lines = reset_lines;

// A line as sent, without its line end.
std::string Shown(const std::string &line) {
    // For "*RST\r\n" this stops at 'T' and gives "*RST"; an empty line or one of line ends only
    // gives npos and shows as empty.
    const auto end = line.find_last_not_of("\r\n");
    return EscapeForTrace(std::string_view(line).substr(0, end == std::string::npos ? 0 : end + 1));
}

std::string StatusName(ErrorAnswerKind kind) {
    switch (kind) {
    case ErrorAnswerKind::None:
        return "none";
    case ErrorAnswerKind::NoError:
        return "no-error";
    case ErrorAnswerKind::Error:
        return "error";
    case ErrorAnswerKind::NotANumber:
        return "not-a-number";
    }
    // Reached only for a value outside the four listed kinds, which gets an empty status.
    return {};
}

bool AnyError(const std::vector<ErrorQuery> &queries) {
    return std::any_of(queries.begin(), queries.end(), [](const ErrorQuery &q) {
        return ClassifyErrorAnswer(q.answer).kind == ErrorAnswerKind::Error;
    });
}

// "a", "a and b", "a, b and c".
std::string JoinedForPeople(const std::vector<std::string> &parts) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        // With three parts the separators are "", ", " and " and ", giving "a, b and c".
        joined += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return joined;
}

} // namespace

void ReportAnswers(const std::vector<ErrorQuery> &queries, bool done) {
    for (const ErrorQuery &query : queries) {
        if (ClassifyErrorAnswer(query.answer).kind == ErrorAnswerKind::Error) {
            std::cerr << "pelmora-cli: the instrument reported an error after " << Shown(query.line)
                      << ": " << EscapeForTrace(query.answer) << '\n';
        }
    }
    // The silence message needs `done`, while AnswersFailStrict counts silence whatever `done` is.
    if (done && NoAnswerAfterIdentity(queries)) {
        std::cerr << kNoAnswerAfterIdentity << '\n';
    }
}

bool AnswersFailStrict(const std::vector<ErrorQuery> &queries) {
    return NoAnswerAfterIdentity(queries) || AnyError(queries);
}

void AddAnswers(Json &object, const std::vector<ErrorQuery> &queries) {
    Json answers = Json::array();
    for (const ErrorQuery &query : queries) {
        const ErrorAnswer answer = ClassifyErrorAnswer(query.answer);
        // "line" goes into the JSON as sent, line end included; only the answer is escaped.
        Json entry{{"line", query.line},
                   {"answer", answer.kind == ErrorAnswerKind::None
                                  ? Json(nullptr)
                                  : Json(EscapeForTrace(query.answer))},
                   {"status", StatusName(answer.kind)}};
        if (answer.kind == ErrorAnswerKind::Error) {
            entry["error"] = answer.number;
        }
        answers.push_back(std::move(entry));
    }
    object["answers"] = std::move(answers);
    object["silent_after_identity"] = NoAnswerAfterIdentity(queries);
}

std::string DescribeResetLinesSent(const std::vector<ErrorQuery> &queries) {
    // A line counts as sent only when a query's line equals it whole, line end included.
    const auto sent = [&queries](const char *line) {
        return std::any_of(queries.begin(), queries.end(),
                           [line](const ErrorQuery &q) { return q.line == line; });
    };
    const auto calibration = static_cast<int>(
        std::count_if(lines::kUserCalibrationReset.begin(), lines::kUserCalibrationReset.end(),
                      [&sent](const char *line) { return sent(line); }));
    // Each line of kUserCalibrationReset counts as one channel: with four lines and two sent, the
    // text reads "2 of the 4 channels" and "the calibration of the other channels kept".
    const int channels = static_cast<int>(lines::kUserCalibrationReset.size());
    const bool erased = sent(lines::kEraseSaved);
    std::vector<std::string> done;
    if (sent(lines::kGeneralReset)) {
        done.push_back("the general reset (" + Shown(lines::kGeneralReset) + ")");
    }
    if (erased) {
        done.push_back("the erasing of saved configurations (" + Shown(lines::kEraseSaved) + ")");
    }
    if (calibration > 0) {
        done.push_back("the user-calibration reset of " +
                       (calibration == channels
                            ? "all " + std::to_string(channels)
                            : std::to_string(calibration) + " of the " + std::to_string(channels)) +
                       " channels");
    }
    std::vector<std::string> kept;
    if (!erased) {
        kept.push_back("saved configurations kept");
    }
    if (calibration == 0) {
        kept.push_back("calibration kept");
    } else if (calibration < channels) {
        kept.push_back("the calibration of the other channels kept");
    }
    // kept holds at most two entries, one for saved configurations and one for calibration, so
    // front and back list them all. With nothing sent the result is "Sent: nothing that resets the
    // instrument.\nNothing more was sent: saved configurations kept, calibration kept.\n".
    return "Sent: " +
           (done.empty() ? "nothing that resets the instrument" : JoinedForPeople(done)) + ".\n" +
           (kept.empty() ? ""
                         : "Nothing more was sent: " + kept.front() +
                               (kept.size() > 1 ? ", " + kept.back() : "") + ".\n");
}

} // namespace pelmora::cli
