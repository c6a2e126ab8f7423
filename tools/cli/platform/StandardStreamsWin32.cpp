#include "tools/cli/platform/StandardStreams.h"

#include <io.h>

namespace pelmora::cli {

// A port is a handle of its own on Windows, never one of the standard streams' slots, and a
// write to a closed standard stream fails by itself.
void HoldStandardStreams() {}

bool CloseStandardStream(std::FILE *stream) {
    return ::_close(::_fileno(stream)) == 0;
}

} // namespace pelmora::cli
