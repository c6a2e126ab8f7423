#pragma once

#include <cstddef>

namespace pelmora {

// The most ports this program holds open at once, on every system: one for each worker of the
// widest scan (pelmora-cli scan --jobs). The tables that give ports back when the program is
// stopped have this much room, so that no port of a scan is left out of them.
inline constexpr std::size_t kMaxHeldPorts = 64;

} // namespace pelmora
