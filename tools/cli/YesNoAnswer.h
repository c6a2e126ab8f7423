#pragma once

#include <optional>
#include <string_view>

namespace pelmora::cli {

// The words that answer a yes/no question, on the command line (--erase-saved=WORD) and at the
// terminal's prompt alike: y, yes, n or no, in any capitals. Nothing for any other text.
std::optional<bool> ReadYesNoAnswer(std::string_view word);

} // namespace pelmora::cli
