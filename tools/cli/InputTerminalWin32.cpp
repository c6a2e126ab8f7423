#include "tools/cli/InputTerminal.h"

#include <windows.h>

namespace pelmora::cli {

bool InputIsTerminal() {
    // Only a console has a console mode: a pipe, a file or NUL (which _isatty calls a
    // character device, hence a terminal) have none.
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

InputLine ReadInputLine(std::string &line) {
    // Byte by byte from the handle, with no buffer of its own, as on Linux.
    line.clear();
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        char c = 0;
        DWORD n = 0;
        if (!::ReadFile(input, &c, 1, &n, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
                return InputLine::EndOfInput;
            }
            // A console read that Ctrl-C or Ctrl-Break cut short.
            return error == ERROR_OPERATION_ABORTED ? InputLine::Interrupted : InputLine::ReadError;
        }
        if (n == 0 || c == '\x1a') {
            return InputLine::EndOfInput;
        }
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return InputLine::Line;
        }
        line += c;
    }
}

} // namespace pelmora::cli
