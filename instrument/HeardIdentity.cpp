/*
 * Sorts what one connection attempt heard into silence, non-text, other text or an identity, and
 * picks from a connection result the attempt whose reply counts as the identity.
 */
#include "instrument/HeardIdentity.h"

#include <algorithm>

namespace pelmora {

namespace {

// Text is tabs and printable ASCII only; an empty line counts as text.
bool IsText(const std::string &line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); });
}

} // namespace

HeardKind ClassifyHeard(const ConnectionAttempt &attempt) {
    if (!attempt.reply.empty()) {
        // An accepted identity is one whatever else it holds, as the connection took it.
        return IsText(attempt.reply) || PassesIdentityRule(attempt.reply) ? HeardKind::Identity
                                                                          : HeardKind::NotText;
    }
    if (attempt.drained.empty()) {
        return HeardKind::Nothing;
    }
    return std::all_of(attempt.drained.begin(), attempt.drained.end(), IsText)
               ? HeardKind::OtherLines
               : HeardKind::NotText;
}

const ConnectionAttempt *IdentityAttempt(const ConnectResult &result) {
    if (result.status == ConnectStatus::Connected) {
        // On Connected the last attempt is the one whose reply passed the identity rule, since the
        // search returns right after it.
        return &result.attempts.back();
    }
    const auto found = std::find_if(
        result.attempts.rbegin(), result.attempts.rend(),
        [](const ConnectionAttempt &a) { return ClassifyHeard(a) == HeardKind::Identity; });
    return found == result.attempts.rend() ? nullptr : &*found;
}

} // namespace pelmora
