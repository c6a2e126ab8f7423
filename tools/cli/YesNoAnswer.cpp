/*
 * Turns a yes/no word into a bool by lowercasing a copy and matching it against four spellings.
 */
#include "tools/cli/YesNoAnswer.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace pelmora::cli {

std::optional<bool> ReadYesNoAnswer(std::string_view word) {
    std::string lower(word);
    // Each char goes through unsigned char, so tolower never sees a negative value.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "y" || lower == "yes") {
        return true;
    }
    if (lower == "n" || lower == "no") {
        return false;
    }
    return std::nullopt;
}

} // namespace pelmora::cli
