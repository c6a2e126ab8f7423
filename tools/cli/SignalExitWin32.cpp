#include "tools/cli/SignalExit.h"

#include "serial/HeldPortsWin32.h"
#include "tools/cli/ConsoleInterruptWin32.h"

#include <windows.h>

namespace pelmora::cli {

namespace {

// As after SIGINT on Linux: 128 + 2.
constexpr UINT kExitInterrupted = 130;

// Set once a control event has come, for a read of the console that it cut short.
HANDLE g_interrupted = nullptr;

// Windows runs this on a thread of its own, while the main thread may be anywhere: in a
// port's wait, or in a read of the console that the same key press has just ended.
BOOL WINAPI EndOnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        break;
    default:
        return FALSE;
    }
    if (g_interrupted != nullptr) {
        ::SetEvent(g_interrupted);
    }
    ReleaseHeldPortsForExit();
    // Ends at once, as _exit does on Linux: the main thread must not go on to take a cut-short
    // read for an answer, and no lock that it may hold is waited for.
    ::TerminateProcess(::GetCurrentProcess(), kExitInterrupted);
    return TRUE;
}

} // namespace

void EndLikeAFailureOnSignals() {
    g_interrupted = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // A process started with Ctrl-C ignored (as a new process group is) keeps ignoring it:
    // Windows passes it no CTRL_C_EVENT then.
    ::SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE);
}

bool ConsoleInterruptCame(unsigned long waitMs) {
    return g_interrupted != nullptr &&
           ::WaitForSingleObject(g_interrupted, static_cast<DWORD>(waitMs)) == WAIT_OBJECT_0;
}

} // namespace pelmora::cli
