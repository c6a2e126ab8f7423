/*
 * Maps a yes/no word to a bool, ignoring ASCII case. "Y", "yes" and "YES" give true; "n" and "No"
 * give false; anything else gives nothing.
 */
#include "tools/cli/arguments/YesNoAnswer.h"
#include "text/AsciiText.h"

#include <string>

namespace pelmora::cli {

std::optional<bool> ReadYesNoAnswer(std::string_view word) {
    const std::string lower = AsciiLower(word);
    if (lower == "y" || lower == "yes") {
        return true;
    }
    if (lower == "n" || lower == "no") {
        return false;
    }
    return std::nullopt;
}

} // namespace pelmora::cli
