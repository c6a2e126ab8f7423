#pragma once

namespace pelmora {

// The string resource with that id, or an empty string.
const char *LoadResourceString(int id);

} // namespace pelmora
