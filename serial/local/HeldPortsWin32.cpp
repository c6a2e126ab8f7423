#include "serial/local/HeldPortsWin32.h"

#include "serial/local/HeldPorts.h"

#include <array>
#include <atomic>

namespace pelmora {

namespace {

std::array<std::atomic<HANDLE>, kMaxHeldPorts> g_heldPorts{};
std::atomic<bool> g_releasedForExit{false};

static_assert(std::atomic<HANDLE>::is_always_lock_free, "a control handler must reach the table");

} // namespace

void HoldPort(HANDLE port) {
    for (std::atomic<HANDLE> &slot : g_heldPorts) {
        HANDLE expected = nullptr;
        if (slot.compare_exchange_strong(expected, port)) {
            return;
        }
    }
}

bool ForgetPort(HANDLE port) {
    for (std::atomic<HANDLE> &slot : g_heldPorts) {
        HANDLE expected = port;
        if (slot.compare_exchange_strong(expected, nullptr)) {
            return true;
        }
    }
    // Not in the table: never held for want of room (still ours to close), or taken by the
    // release for exit.
    return !g_releasedForExit.load();
}

void ReleaseHeldPortsForExit() noexcept {
    g_releasedForExit.store(true);
    for (std::atomic<HANDLE> &slot : g_heldPorts) {
        if (HANDLE port = slot.exchange(nullptr); port != nullptr) {
            ::CancelIoEx(port, nullptr);
            ::CloseHandle(port);
        }
    }
}

} // namespace pelmora
