#pragma once

#include <cstddef>

namespace pelmora {

// The most bytes of one line that either end of the link keeps. Real lines are far shorter;
// the bytes of a longer one are read and dropped, so that a device that streams without line
// ends costs bounded memory and the outcome does not depend on how fast it streams.
constexpr std::size_t kMaxLineBytes = 4096;

} // namespace pelmora
