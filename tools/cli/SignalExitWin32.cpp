#include "tools/cli/SignalExit.h"

namespace pelmora::cli {

// Windows closes the port's handle when the process ends on Ctrl+C and keeps no exclusive
// flag behind it, so its own ending already gives the port back.
void EndLikeAFailureOnSignals() {}

} // namespace pelmora::cli
