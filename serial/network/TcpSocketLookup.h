#pragma once

#include "serial/TickClock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pelmora {

// Whether `host` can only be an address written in numbers (IPv4 or IPv6): hex digits, dots
// and colons. Such a host needs no name service.
inline bool LooksNumeric(const std::string &host) {
    return !host.empty() && host.find_first_not_of("0123456789abcdefABCDEF.:") == std::string::npos;
}

// Runs `job` on a thread of its own and waits for its result until the deadline (its ticks
// taken as milliseconds): a host name's lookup, which the OS bounds by its resolver's settings
// alone. A job still running at the deadline is left to finish by itself: it shares nothing
// with the caller but a state that the last of the two frees, and its late result is handed to
// `discard` on its own thread. Nullopt when the deadline came first.
template <typename Result>
std::optional<Result> RunWithin(std::function<Result()> job, std::function<void(Result &)> discard,
                                const TickDeadline &deadline) {
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
        bool abandoned = false;
    };
    const auto state = std::make_shared<State>();
    std::thread([state, job = std::move(job), discard = std::move(discard)] {
        Result result = job();
        const std::lock_guard<std::mutex> lock(state->mutex);
        if (state->abandoned) {
            discard(result);
            return;
        }
        state->result = std::move(result);
        state->done.notify_one();
    }).detach();

    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->result) {
        const std::uint32_t left = deadline.Left();
        if (left == 0) {
            state->abandoned = true;
            return std::nullopt;
        }
        state->done.wait_for(lock, std::chrono::milliseconds(left));
    }
    return std::move(state->result);
}

} // namespace pelmora
