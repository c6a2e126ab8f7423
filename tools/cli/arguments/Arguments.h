#pragma once

#include <string>
#include <vector>

namespace pelmora::cli {

// A command's arguments, after its own name.
using Arguments = std::vector<std::string>;

} // namespace pelmora::cli
