#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// The program's texts are UTF-8; Windows shows text through its wide-character (UTF-16) calls.
// A byte sequence that is not UTF-8 becomes U+FFFD, as Windows converts it.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

} // namespace pelmora
