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

// What a lookup gave: getaddrinfo's result code and, when that is 0, the addresses (to free).
template <typename AddressInfo> struct AddressLookup {
    int code = 0;
    AddressInfo *found = nullptr;
};

// The addresses of host:port through this system's getaddrinfo and freeaddrinfo (`getInfo`,
// `freeInfo`) with `hints`: an address written in numbers at once (with `numericFlag` added to
// the hints), a name on a worker that the open stops waiting for at the deadline. Nullopt when
// the deadline came first.
template <typename AddressInfo, typename GetInfo, typename FreeInfo>
std::optional<AddressLookup<AddressInfo>>
LookUpWithin(const std::string &host, int port, const AddressInfo &hints, int numericFlag,
             GetInfo getInfo, FreeInfo freeInfo, const TickDeadline &deadline) {
    using Lookup = AddressLookup<AddressInfo>;
    const std::string service = std::to_string(port);
    // An address written in numbers needs no name service: it is read here, at once, and no
    // worker is started for it.
    if (LooksNumeric(host)) {
        AddressInfo numeric = hints;
        numeric.ai_flags |= numericFlag;
        Lookup direct;
        direct.code = getInfo(host.c_str(), service.c_str(), &numeric, &direct.found);
        if (direct.code == 0) {
            return direct;
        }
    }
    return RunWithin<Lookup>(
        [host, service, hints, getInfo] {
            Lookup result;
            result.code = getInfo(host.c_str(), service.c_str(), &hints, &result.found);
            return result;
        },
        [freeInfo](Lookup &late) {
            if (late.code == 0) {
                freeInfo(late.found);
            }
        },
        deadline);
}

} // namespace pelmora
