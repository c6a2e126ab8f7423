#include "tools/cli/InputTerminal.h"

#include <unistd.h>

namespace pelmora::cli {

bool InputIsTerminal() {
    return ::isatty(STDIN_FILENO) != 0;
}

} // namespace pelmora::cli
