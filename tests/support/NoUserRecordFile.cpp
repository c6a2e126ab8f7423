// Linked into every test program on Linux. The resets that tests run must not land in the
// record of the user who runs the tests: the tests and every program they start keep no record,
// unless a test names a record file of its own.
#include <cstdlib>

namespace {

const bool kUserRecordNotKept = [] {
    ::setenv("PELMORA_RECORD_FILE", "", 0);
    return true;
}();

} // namespace
