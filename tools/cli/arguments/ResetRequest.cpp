/*
 * Parses the reset command line: the two yes/no answers, the strict and record flags, and the
 * shared port and output options. It then rejects flag pairs that contradict each other. It also
 * requires both answers whenever no question can be asked, either because JSON output is wanted or
 * because there is no terminal.
 */
#include "tools/cli/arguments/ResetRequest.h"

#include "tools/cli/arguments/YesNoAnswer.h"

#include <utility>

namespace pelmora::cli {

namespace {

// "--name=yes|no", its value read as the questions take it.
Option AnswerOption(std::string_view name, std::optional<bool> &answer) {
    // OptionValue::Optional lets the option appear bare. A bare one reaches the parser as an empty
    // word, which matches no answer, so the user gets the "takes yes or no" problem rather than a
    // silent default.
    return {name, OptionValue::Optional,
            [name, &answer](const std::optional<std::string> &value) -> std::optional<std::string> {
                const std::optional<bool> yes = ReadYesNoAnswer(value.value_or(""));
                if (!yes) {
                    return std::string(name) + " takes yes or no (or y or n)";
                }
                // Only a word that ReadYesNoAnswer accepted is stored, so the request's optional
                // stays empty until a valid value is read.
                answer = yes;
                return std::nullopt;
            }};
}

} // namespace

std::optional<std::string> ParseResetRequest(const Arguments &args, PortMap &ports, bool canAsk,
                                             ResetRequest &request) {
    OptionTable options{
        AnswerOption("--erase-saved", request.eraseSaved),
        AnswerOption("--reset-calibration", request.resetCalibration),
        FlagOption("--strict", request.strict),
        FlagOption("--no-record", request.noRecord),
        FlagOption("--record-required", request.recordRequired),
    };
    if (auto problem = ReadPortRequest(args, std::move(options),
                                       "only one port can be reset at a time", ports, request)) {
        return problem;
    }
    if (request.noRecord && request.recordRequired) {
        return "--no-record and --record-required ask for opposite things";
    }
    // Both answers must be present, whatever their values: --erase-saved=no counts as given just
    // as --erase-saved=yes does.
    const bool answersGiven = request.eraseSaved && request.resetCalibration;
    // JSON output and a question on the terminal do not mix, so a JSON run must carry both
    // answers.
    if (!answersGiven && request.output.json) {
        return "with --json give --erase-saved and --reset-calibration: no question is asked";
    }
    // Checked after the JSON case, so a JSON run without answers gets the JSON-specific message
    // even when there is also no terminal.
    if (!answersGiven && !canAsk) {
        return "give --erase-saved and --reset-calibration: there is no terminal to ask on";
    }
    return std::nullopt;
}

} // namespace pelmora::cli
