// The rules for port names that hold on every platform.
#include "serial/ports/PortNames.h"

#include <algorithm>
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
    // Rejects empty text, more than three digits, a leading zero, or any non-digit: "007" and
    // "1000" both fail.
    if (digits.empty() || digits.size() > 3 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    int n = 0;
    // Three digits cannot overflow an int. The range check then rejects numbers like "256".
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return IsPortNumber(n) ? std::optional<int>(n) : std::nullopt;
}

std::optional<int> PortNumberOfName(std::string_view name) {
    constexpr std::string_view kPrefix = "COM";
    // The digits after "COM" must not be empty.
    if (name.size() <= kPrefix.size() ||
        !std::equal(kPrefix.begin(), kPrefix.end(), name.begin(),
                    [](char a, unsigned char b) { return a == std::toupper(b); })) {
        return std::nullopt;
    }
    return PortNumberOfDigits(name.substr(kPrefix.size()));
}

} // namespace pelmora
