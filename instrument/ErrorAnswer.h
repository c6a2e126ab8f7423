#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// What the instrument's answer to its error query "ERR?" says.
enum class ErrorAnswerKind {
    None,       // nothing came within the read's limit (or only a blank line)
    NoError,    // 0, alone or with its text: 0,"No error"
    Error,      // a non-zero error number, alone or with its text: -113,"Undefined header"
    NotANumber, // text that is no error number: noise, or a late answer to another query
};

struct ErrorAnswer {
    ErrorAnswerKind kind = ErrorAnswerKind::None;
    std::string number; // the error number as the instrument wrote it, for Error
};

// Reads one answer line to "ERR?". Pure: the one place that decides what an answer means.
ErrorAnswer ClassifyErrorAnswer(std::string_view answer);

// A line sent after the instrument identified itself, every one of which carries "ERR?", and
// the line read after it as its answer, as it came (empty: none within the limit).
struct ErrorQuery {
    std::string line;
    std::string answer;
};

// True when lines were sent after the identity and not one of them got an answer: the
// instrument fell silent, or is no longer connected, though the port still is.
bool NoAnswerAfterIdentity(const std::vector<ErrorQuery> &queries);

// What the window and the command line say then, after the outcome's own message.
inline constexpr const char *kNoAnswerAfterIdentity =
    "The instrument did not answer after identifying itself: none of the lines sent since got an "
    "answer; check that it is still connected.";

} // namespace pelmora
