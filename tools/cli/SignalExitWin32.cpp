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
// The main thread, whose read of the console a noted event ends.
HANDLE g_mainThread = nullptr;

// Whether an event is only noted, and the one noted plus 1 (0: none yet).
volatile LONG g_noting = 0;
volatile LONG g_noted = 0;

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
    const bool noted = g_noting != 0 &&
                       ::InterlockedCompareExchange(&g_noted, static_cast<LONG>(event) + 1, 0) == 0;
    if (g_interrupted != nullptr) {
        ::SetEvent(g_interrupted);
    }
    if (noted) {
        // The main flow stops at its next step, reports and exits. A read of the console at a
        // question does not always end by itself (Wine's does not): end it, as a signal ends a
        // read on Linux. Windows ends the process once this returns from a console's closing:
        // wait for the main flow's exit instead (Windows allows a few seconds).
        if (g_mainThread != nullptr) {
            ::CancelSynchronousIo(g_mainThread);
        }
        if (event == CTRL_CLOSE_EVENT) {
            ::Sleep(INFINITE);
        }
        return TRUE;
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
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                           &g_mainThread, THREAD_TERMINATE, FALSE, 0)) {
        g_mainThread = nullptr;
    }
    // A process started with Ctrl-C ignored (as a new process group is) keeps ignoring it:
    // Windows passes it no CTRL_C_EVENT then.
    ::SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE);
}

void NoteSignalsFromHere() {
    ::InterlockedExchange(&g_noting, 1);
}

std::optional<Interruption> NotedInterruption() {
    switch (::InterlockedCompareExchange(&g_noted, 0, 0)) {
    case CTRL_C_EVENT + 1:
        return Interruption{"CTRL_C_EVENT", kExitInterrupted};
    case CTRL_BREAK_EVENT + 1:
        return Interruption{"CTRL_BREAK_EVENT", kExitInterrupted};
    case CTRL_CLOSE_EVENT + 1:
        return Interruption{"CTRL_CLOSE_EVENT", kExitInterrupted};
    default:
        return std::nullopt;
    }
}

bool ConsoleInterruptCame(unsigned long waitMs) {
    return g_interrupted != nullptr &&
           ::WaitForSingleObject(g_interrupted, static_cast<DWORD>(waitMs)) == WAIT_OBJECT_0;
}

} // namespace pelmora::cli
