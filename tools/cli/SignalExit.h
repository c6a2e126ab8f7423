#pragma once

#include <optional>
#include <string>

namespace pelmora::cli {

// From here on, an interrupt, a termination request or a hang-up of the terminal ends the
// program the way a failure does: every port it holds given back as it was found and
// closed, exit status 128 + the signal's number, and no success text. A signal that was
// ignored when the program started (nohup) stays ignored. A write to a pipe that nobody reads
// any more fails instead of ending the program. On Windows: Ctrl-C, Ctrl-Break and the closing
// of the console, each with exit status 130 and the ports' pending I/O cancelled.
void EndLikeAFailureOnSignals();

// What asked the program to stop: the signal's name ("SIGINT"; on Windows "CTRL_C_EVENT",
// "CTRL_BREAK_EVENT" or "CTRL_CLOSE_EVENT") and the exit status it ends the program with.
struct Interruption {
    std::string signal;
    int exitStatus = 0;
};

// From here on the first of those signals is only noted, so that the run can stop at its next
// step, close its port and say what it sent; a second one ends the program at once, as before.
void NoteSignalsFromHere();
// The signal noted since NoteSignalsFromHere, if one came.
std::optional<Interruption> NotedInterruption();

} // namespace pelmora::cli
