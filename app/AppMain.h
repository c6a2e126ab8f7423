#pragma once

namespace pelmora {

// The program's entry: starts Qt, names the application after its executable, runs the
// application object's InitInstance and returns ExitInstance's result as the exit status.
int AfxWinMain(int argc, char *argv[]);

} // namespace pelmora
