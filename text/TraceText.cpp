/*
 * Renders bytes so each can be read back exactly: the backslash is doubled, so the literal text
 * \x41 shows as \\x41 and cannot pass for an escaped byte.
 */
#include "text/TraceText.h"

#include <cstdio>

namespace pelmora {

std::string EscapeForTrace(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            // Bytes from 0x80 up fail this test whatever the sign of char, so they become \xNN.
            if (c >= 0x20 && c < 0x7f) {
                out += c;
            } else {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                out += hex;
            }
        }
    }
    return out;
}

} // namespace pelmora
