// Linked into every test program on Linux. The ports files of the machine that runs the tests
// (~/.config/pelmora/ports, /etc/pelmora/ports) must not change what the tests see: the tests
// and every program they start read an empty ports file, unless a test names a file of its own.
#include <cstdlib>

namespace {

const bool kMachinePortsFilesIgnored = [] {
    ::setenv("PELMORA_PORTS_FILE", PELMORA_NO_PORTS_FILE, 0);
    return true;
}();

} // namespace
