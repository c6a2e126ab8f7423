#pragma once

#include "instrument/InstrumentConnection.h"

namespace pelmora {

// What the port gave back at one rate, as far as finding the instrument goes.
enum class HeardKind {
    Nothing,    // silence, or only blank lines
    NotText,    // bytes that are not text: a wrong rate, or not an instrument at all
    OtherLines, // text, but no answer to the identification query
    Identity,   // an answer to the identification query
};

HeardKind ClassifyHeard(const ConnectionAttempt &attempt);

// The attempt whose reply stands as the identity: the one that found the instrument, or else
// the last one that heard an identity line; null when there is none.
const ConnectionAttempt *IdentityAttempt(const ConnectResult &result);

} // namespace pelmora
