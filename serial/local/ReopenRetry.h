#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace pelmora {

// Some serial drivers refuse a new open for a short while after the handle of the previous
// one was closed, with the same error that a port held by another program gives. A reopen
// right after our own close is therefore tried a few times before the refusal counts; a
// first open is tried once, so that a port in another program's hands is reported at once.

// How long after our own close of a port an open of it counts as its reopen.
inline constexpr std::chrono::milliseconds kReopenWindow{2000};
// The pauses between the tries of such a reopen: about half a second in all.
inline constexpr int kReopenPausesMs[] = {50, 100, 150, 200};

// Our own last close of a port: which one, and when.
struct OwnClose {
    std::string devicePath;
    std::chrono::steady_clock::time_point at;
};

// True when opening devicePath at `now` is the reopen right after our own close of it.
bool IsReopenAfterOwnClose(const OwnClose &lastClose, const std::string &devicePath,
                           std::chrono::steady_clock::time_point now);

// Runs tryOpen (which returns 0 once the device is open, otherwise the system's error) and,
// when `retry` is true and it keeps failing with `refusal`, again after each pause. Returns
// the error of the last try, 0 when one of them opened the device.
unsigned long OpenRetryingRefusal(const std::function<unsigned long()> &tryOpen,
                                  unsigned long refusal, bool retry,
                                  const std::function<void(int ms)> &pause);

} // namespace pelmora
