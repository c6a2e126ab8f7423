#pragma once

#include <string>

namespace pelmora::cli {

// True when standard input is a terminal that a person can answer on: not a pipe, a file or
// the null device.
bool InputIsTerminal();

// How a read of one answer line from standard input ended. Only Line is an answer: the
// others end the questions, and nothing is taken for Yes or No.
enum class InputLine {
    Line,        // a whole line, ended by the Enter key
    EndOfInput,  // Ctrl-D (Ctrl-Z on Windows), or the input ended before a line was complete
    ReadError,   // the terminal could not be read (it went away)
    Interrupted, // Ctrl-C, Ctrl-Break or a signal that the program noted stopped the read
};

// Reads one line from standard input, without its line end, into `line`.
InputLine ReadInputLine(std::string &line);

} // namespace pelmora::cli
