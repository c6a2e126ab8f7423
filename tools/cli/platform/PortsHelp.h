#pragma once

namespace pelmora::cli {

// The paragraph of the main help that says what PORT may be and which devices the port
// numbers stand for on this platform.
extern const char *const kPortsHelp;

} // namespace pelmora::cli
