/*
 * Escapes or filters text from outside before it is shown. EscapeOutsideTextForPeople walks the
 * bytes: it keeps printable ASCII, names \n, \r and \t, and keeps each sequence that
 * Utf8SequenceLength decodes unless MovesTheText rejects its code point; every other byte becomes
 * \xNN. The file-wide flag set by SetPeopleReadUtf8 switches that UTF-8 path off for all later
 * calls. SanitiseText uses the same decoder but drops instead of escaping, then trims spaces.
 */
#include "text/OutsideText.h"

#include <cstdio>

namespace pelmora {

namespace {

// Shared by every call in the process; while it is false, no byte from 0x80 up is kept as text.
bool g_peopleReadUtf8 = true;

void AppendHex(std::string &out, unsigned char byte) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    out += hex;
}

// The length of the valid UTF-8 sequence at the start of `text`, 0 when there is none
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t Utf8SequenceLength(std::string_view text, char32_t &codePoint) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t minimum = 0;
    // Lead bytes C0, C1 and F5–FF, and continuation bytes 80–BF, fall to the else and give 0.
    // Worked example: E2 80 AE gives 0x2, then 0x2<<6|0x00 = 0x80, then 0x80<<6|0x2E = 0x202E.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // E0 80 80 decodes to 0, below the 0x800 a three-byte form needs, so it is rejected; F4 90 80
    // 80 gives 0x110000 and is rejected too.
    return codePoint < minimum || surrogate || codePoint > 0x10FFFF ? 0 : length;
}

// Characters that change how a terminal shows what follows them: the C1 controls, the line
// and paragraph separators, and the bidirectional embeddings, overrides and isolates.
bool MovesTheText(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

} // namespace

std::string EscapeOutsideTextForPeople(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Bytes from 0x80 up are negative if char is signed and skip this branch; DEL fails it and
        // is escaped below.
        if (c >= 0x20 && c < 0x7f) {
            out += c;
            ++i;
            continue;
        }
        if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        // Other C0 controls and DEL are below 0xC2, so they give 0 here and end as \xNN.
        const size_t length = g_peopleReadUtf8 ? Utf8SequenceLength(text.substr(i), codePoint) : 0;
        if (length > 0 && !MovesTheText(codePoint)) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        // One escape per byte, so that what was there can still be told.
        for (const size_t end = i + (length > 0 ? length : 1); i < end; ++i) {
            AppendHex(out, static_cast<unsigned char>(text[i]));
        }
    }
    return out;
}

std::string QuotedForPeople(std::string_view text, std::size_t maxBytes) {
    // The cut counts bytes before escaping, so a character split by it shows as \x escapes.
    return "'" + EscapeOutsideTextForPeople(text.substr(0, maxBytes)) +
           (text.size() > maxBytes ? "...'" : "'");
}

void SetPeopleReadUtf8(bool utf8) {
    g_peopleReadUtf8 = utf8;
}

std::string SanitiseText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c >= 0x20 && c != 0x7f) {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const size_t length = Utf8SequenceLength(text.substr(i), codePoint);
        const bool c1Control = codePoint >= 0x80 && codePoint <= 0x9F;
        if (length > 0 && !c1Control) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // Only one byte is skipped, so the second byte of a C1 control (C2 80 to C2 9F) is
            // next seen as a stray continuation byte and dropped too.
            ++i;
        }
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // Only spaces are trimmed: "  ab \x01 " loses the control first, giving "  ab  ", then "ab".
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

} // namespace pelmora
