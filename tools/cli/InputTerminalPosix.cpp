#include "tools/cli/InputTerminal.h"

#include "tools/cli/SignalExit.h"

#include <cerrno>
#include <unistd.h>

namespace pelmora::cli {

bool InputIsTerminal() {
    return ::isatty(STDIN_FILENO) != 0;
}

InputLine ReadInputLine(std::string &line) {
    // Byte by byte from the descriptor, with no buffer of its own: what follows the line
    // stays unread, and a read error is told apart from the end of input.
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) {
            // A signal that the program only noted stops the question; any other is no reason.
            if (NotedInterruption()) {
                return InputLine::Interrupted;
            }
            continue;
        }
        if (n < 0) {
            return InputLine::ReadError;
        }
        if (n == 0) {
            // Text typed without Enter before Ctrl-D was never confirmed as an answer.
            return InputLine::EndOfInput;
        }
        if (c == '\n') {
            if (line.ends_with('\r')) {
                line.pop_back();
            }
            return InputLine::Line;
        }
        line += c;
    }
}

} // namespace pelmora::cli
