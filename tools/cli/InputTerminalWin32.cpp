#include "tools/cli/InputTerminal.h"

#include <windows.h>

namespace pelmora::cli {

bool InputIsTerminal() {
    // Only a console has a console mode: a pipe, a file or NUL (which _isatty calls a
    // character device, hence a terminal) have none.
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

} // namespace pelmora::cli
