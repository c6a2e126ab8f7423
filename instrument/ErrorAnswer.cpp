/*
 * Classifies one answer line to the error query, and tells whether every line sent after the
 * identity went unanswered, reusing the classifier's None case for that check.
 */
#include "instrument/ErrorAnswer.h"

#include <algorithm>
#include <cctype>

namespace pelmora {

namespace {

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Strips spaces and tabs at both ends; a text of nothing else becomes empty.
std::string_view TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

ErrorAnswer ClassifyErrorAnswer(std::string_view answer) {
    if (answer.empty()) {
        return {ErrorAnswerKind::None, {}};
    }
    const std::string_view text = TrimSpaces(answer);
    // Unlike an empty line, a line of only spaces or tabs counts as not a number.
    if (text.empty()) {
        return {ErrorAnswerKind::NotANumber, {}};
    }
    // An error number, optionally signed, then nothing or a comma and the error's text.
    const size_t sign = text.front() == '-' || text.front() == '+' ? 1 : 0;
    size_t end = sign;
    while (end < text.size() && IsDigit(text[end])) {
        ++end;
    }
    const std::string_view after = TrimSpaces(text.substr(end));
    // Example: -113 followed by a comma passes; 12abc leaves abc after the digits and fails; a
    // lone sign has no digits and fails.
    if (end == sign || (!after.empty() && after.front() != ',')) {
        return {ErrorAnswerKind::NotANumber, {}};
    }
    const std::string_view digits = text.substr(sign, end - sign);
    // Any count of zeros, signed or not, means no error: 0, -00 and +0 alike.
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; })) {
        return {ErrorAnswerKind::NoError, {}};
    }
    return {ErrorAnswerKind::Error, std::string(text.substr(0, end))};
}

bool NoAnswerAfterIdentity(const std::vector<ErrorQuery> &queries) {
    return !queries.empty() && std::all_of(queries.begin(), queries.end(), [](const ErrorQuery &q) {
        return ClassifyErrorAnswer(q.answer).kind == ErrorAnswerKind::None;
    });
}

} // namespace pelmora
