#pragma once

namespace pelmora::cli {

// From here on, an interrupt, a termination request or a hang-up of the terminal ends the
// program the way a failure does: every port it holds given back as it was found and
// closed, exit status 128 + the signal's number, and no success text. A signal that was
// ignored when the program started (nohup) stays ignored. A write to a pipe that nobody reads
// any more fails instead of ending the program. On Windows: Ctrl-C, Ctrl-Break and the closing
// of the console, each with exit status 130 and the ports' pending I/O cancelled.
void EndLikeAFailureOnSignals();

} // namespace pelmora::cli
