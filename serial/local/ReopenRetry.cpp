/*
 * Tells a reopen right after our own close from a first open, and retries such a reopen while it
 * is refused.
 */
#include "serial/local/ReopenRetry.h"

namespace pelmora {

bool IsReopenAfterOwnClose(const OwnClose &lastClose, const std::string &devicePath,
                           std::chrono::steady_clock::time_point now) {
    return !lastClose.devicePath.empty() && lastClose.devicePath == devicePath &&
           now >= lastClose.at && now - lastClose.at <= kReopenWindow;
}

unsigned long OpenRetryingRefusal(const std::function<unsigned long()> &tryOpen,
                                  unsigned long refusal, bool retry,
                                  const std::function<void(int ms)> &pause) {
    unsigned long error = tryOpen();
    if (!retry) {
        return error;
    }
    // At most four more tries, pausing 50, 100, 150 and then 200 ms; a try with any other result
    // stops the retries.
    for (const int ms : kReopenPausesMs) {
        if (error != refusal) {
            break;
        }
        pause(ms);
        error = tryOpen();
    }
    return error;
}

} // namespace pelmora
