#include "tools/cli/platform/InputTerminal.h"

#include "tools/cli/platform/ConsoleInterruptWin32.h"

#include <windows.h>

namespace pelmora::cli {

namespace {

// How long a console read that came back empty waits for the control handler, which Windows
// starts on a thread of its own after it has ended the read.
constexpr unsigned long kInterruptNoticeMs = 250;

bool InterruptedOnConsole() {
    return InputIsTerminal() && ConsoleInterruptCame(kInterruptNoticeMs);
}

} // namespace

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
            return error == ERROR_OPERATION_ABORTED || InterruptedOnConsole()
                       ? InputLine::Interrupted
                       : InputLine::ReadError;
        }
        // Ctrl-C also ends a console read with no byte and no error, as the end of the input
        // does.
        if (n == 0) {
            return InterruptedOnConsole() ? InputLine::Interrupted : InputLine::EndOfInput;
        }
        if (c == '\x1a') {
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
