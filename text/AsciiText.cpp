/*
 * Folds case and compares text by arithmetic on the bytes 'A'–'Z' and 'a'–'z' only, with no locale
 * consulted. Any other byte passes through unchanged, including bytes above 0x7F, which are
 * negative as a char.
 */
#include "text/AsciiText.h"

#include <algorithm>

namespace pelmora {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(char a, char b) {
    return Lower(a) == Lower(b);
}

} // namespace

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    return upper;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The four-iterator std::equal also compares lengths, so "ab" and "AB " differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameIgnoringCase);
}

bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part) {
    // An empty part is found at the start of any non-empty text; in an empty text, search returns
    // its end and the answer is false.
    return std::search(text.begin(), text.end(), part.begin(), part.end(), SameIgnoringCase) !=
           text.end();
}

bool IsHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        // Lower maps 'A'–'F' onto 'a'–'f', so both cases pass, while 'g' and 'G' fail.
        return (c >= '0' && c <= '9') || (Lower(c) >= 'a' && Lower(c) <= 'f');
    });
}

} // namespace pelmora
