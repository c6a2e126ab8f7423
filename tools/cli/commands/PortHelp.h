#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelmora::cli {

// Stands between two words of a help that its lines must not part; shown as a space.
inline constexpr char kUnbrokenSpace = '\x1f';

// "  PORT" and what a PORT argument may be, for a command's list of options, with `more` added
// at its end: the text begins at `column`, and its lines go no further than the help's width.
std::string PortOperandHelp(std::size_t column, std::string_view more = {});

// The main help's paragraphs about ports: what PORT may be, which devices the numbers stand for
// on this platform, and the ports files.
std::string PortsHelp();

} // namespace pelmora::cli
