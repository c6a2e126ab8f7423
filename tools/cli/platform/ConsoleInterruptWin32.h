#pragma once

namespace pelmora::cli {

// True when Ctrl-C, Ctrl-Break or the closing of the console has come, or comes within
// waitMs. Windows ends a read of the console on Ctrl-C before its control handler runs on a
// thread of its own: a read that came back empty asks this, so that the key press is never
// taken for the end of the input, let alone for an answer.
bool ConsoleInterruptCame(unsigned long waitMs);

} // namespace pelmora::cli
