// The rules for port names that hold on every platform.
#include "serial/ports/PortNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace pelmora {

bool IsPortNumber(int n) {
    return n >= kFirstPortNumber && n <= kLastPortNumber;
}

std::string PortName(int n) {
    return "COM" + std::to_string(n);
}

std::optional<int> PortNumberOfDigits(std::string_view digits) {
    if (digits.empty() || digits.size() > 3 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    int n = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return IsPortNumber(n) ? std::optional<int>(n) : std::nullopt;
}

std::optional<int> PortNumberOfName(std::string_view name) {
    constexpr std::string_view kPrefix = "COM";
    if (name.size() <= kPrefix.size() ||
        !std::equal(kPrefix.begin(), kPrefix.end(), name.begin(),
                    [](char a, unsigned char b) { return a == std::toupper(b); })) {
        return std::nullopt;
    }
    return PortNumberOfDigits(name.substr(kPrefix.size()));
}

std::string SanitiseText(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead >= 0x20 && lead != 0x7f) {
                out += static_cast<char>(lead);
            }
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                                   : lead >= 0xe0 && lead <= 0xef ? 3
                                   : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                                  : 0;
        char32_t code = length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3f);
        }
        constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= kSmallest[length] && code <= 0x10ffff &&
                !(code >= 0xd800 && code <= 0xdfff) && !(code >= 0x80 && code <= 0x9f);
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            ++i;
        }
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

} // namespace pelmora
