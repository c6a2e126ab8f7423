#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// Renders bytes for a human reader: printable ASCII stays, everything else becomes an
// escape (\r, \n, \t, \\, \xNN), so that bytes from an instrument can't drive a terminal.
std::string EscapeForTrace(std::string_view bytes);

} // namespace pelmora
