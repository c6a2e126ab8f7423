#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// Case and digits of ASCII letters only, whatever the locale: names, IDs, URLs and answers are
// compared as bytes, and bytes beyond ASCII stay as they are.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
// True when `part` occurs in `text`, ASCII letters in either case.
bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part);
// True when every character is a hexadecimal digit (true for the empty text).
bool IsHexDigits(std::string_view text);

} // namespace pelmora
