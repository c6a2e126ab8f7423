/*
 * Tests the open retry, which waits out a refusal only when a port is reopened right after this
 * program closed it. It pauses through kReopenPausesMs and tries again after each pause. Any other
 * error, or a refusal on a first open, returns at once. IsReopenAfterOwnClose decides which case
 * applies from the path and time of the last own close.
 */
#include "serial/local/ReopenRetry.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using pelmora::OpenRetryingRefusal;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr unsigned long kRefused = 5; // access denied: still closing, or held by another program
constexpr unsigned long kMissing = 2;

struct Outcome {
    unsigned long error;
    int tries;
    int pausedMs;
};

// An open that is refused `refusals` times, then gives `then`.
Outcome OpenThatFails(int refusals, unsigned long then, bool reopen) {
    // tries counts every open call, and the lambda refuses while fewer than refusals calls have
    // been made, then returns then. Pauses are summed, not slept, so the test runs instantly.
    Outcome outcome{0, 0, 0};
    outcome.error =
        OpenRetryingRefusal([&] { return outcome.tries++ < refusals ? kRefused : then; }, kRefused,
                            reopen, [&](int ms) { outcome.pausedMs += ms; });
    return outcome;
}

TEST(ReopenRetry, AReopenWaitsForADriverStillClosingAboutHalfASecond) {
    const int allPauses = std::accumulate(std::begin(pelmora::kReopenPausesMs),
                                          std::end(pelmora::kReopenPausesMs), 0);
    EXPECT_GE(allPauses, 400);
    EXPECT_LE(allPauses, 600);
    // One try before the first pause plus one after each pause.
    const int tries = static_cast<int>(std::size(pelmora::kReopenPausesMs)) + 1;
    const struct {
        unsigned long then;
        Outcome expected;
        int refusals;
        bool reopen;
    } cases[] = {
        {0, {0, 1, 0}, 0, true},
        {0, {0, 2, 50}, 1, true},
        {0, {0, tries, allPauses}, tries - 1, true},
        {0, {kRefused, tries, allPauses}, tries, true}, // still refused: "Could not reopen"
        {0, {kRefused, tries, allPauses}, 100, true},
        {kMissing, {kMissing, 2, 50}, 1, true}, // another error ends the tries
        {kMissing, {kMissing, 1, 0}, 0, true},
        // A first open of a port that another program holds: busy at once.
        {0, {kRefused, 1, 0}, 1, false},
        {kMissing, {kMissing, 1, 0}, 0, false},
    };
    // For example, a single refusal followed by success takes two tries and one 50 ms pause. A
    // refusal on every try uses up the whole pause list and returns the refusal, even with 100
    // refusals scripted.
    for (const auto &c : cases) {
        const Outcome outcome = OpenThatFails(c.refusals, c.then, c.reopen);
        EXPECT_EQ(outcome.error, c.expected.error) << c.refusals << " " << c.reopen;
        EXPECT_EQ(outcome.tries, c.expected.tries) << c.refusals << " " << c.reopen;
        EXPECT_EQ(outcome.pausedMs, c.expected.pausedMs) << c.refusals << " " << c.reopen;
    }
}

TEST(ReopenRetry, OnlyAnOpenOfTheSamePortRightAfterOurCloseIsAReopen) {
    const Clock::time_point closed = Clock::now();
    const pelmora::OwnClose close{"\\\\.\\COM5", closed};
    EXPECT_TRUE(pelmora::IsReopenAfterOwnClose(close, "\\\\.\\COM5", closed));
    EXPECT_TRUE(pelmora::IsReopenAfterOwnClose(close, "\\\\.\\COM5", closed + milliseconds(300)));
    // One millisecond past kReopenWindow no longer counts as a reopen.
    EXPECT_FALSE(pelmora::IsReopenAfterOwnClose(close, "\\\\.\\COM5",
                                                closed + pelmora::kReopenWindow + milliseconds(1)));
    EXPECT_FALSE(pelmora::IsReopenAfterOwnClose(close, "\\\\.\\COM6", closed));
    // A default OwnClose, which names no path, never makes an open a reopen.
    EXPECT_FALSE(pelmora::IsReopenAfterOwnClose({}, "\\\\.\\COM5", closed));
}

} // namespace
