#include "serial/local/QueuedInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

using pelmora::IoStatus;
using pelmora::QueueAnswer;
using pelmora::QueuedInput;
using pelmora::ReadResult;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr unsigned long kGone = 5;          // what the device says once it has been unplugged
constexpr unsigned long kBadParameter = 87; // a driver that cannot answer the queue query
constexpr unsigned long kNotReady = 1;      // another error that leaves the device in place

QueueAnswer Works(int count = 0) {
    return {true, count, 0};
}
QueueAnswer Fails(unsigned long error) {
    return {false, 0, error};
}

// A device on a clock of its own: its queries answer from a script, its bytes arrive at a set
// time, and its pauses and blocking reads let that time pass.
class FakeDevice : public pelmora::QueuedInputCalls {
public:
    std::deque<QueueAnswer> answers; // then `thereafter`, for ever
    QueueAnswer thereafter = Works();
    std::string arriving; // what a blind read delivers from arriveAt on
    Clock::time_point arriveAt = Clock::time_point::max();
    IoStatus blindStatus = IoStatus::Done;
    int queries = 0, blindReads = 0, pauses = 0;
    Clock::time_point now{};

    QueueAnswer QueryQueue() override {
        ++queries;
        if (answers.empty()) {
            return thereafter;
        }
        const QueueAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool MeansGone(unsigned long error) const override { return error == kGone; }
    ReadResult ReadQueued(char *buffer, int maxCount, int) override {
        const auto count = std::min<std::size_t>(arriving.size(), maxCount);
        std::memcpy(buffer, arriving.data(), count);
        arriving.erase(0, count);
        return {IoStatus::Done, static_cast<int>(count)};
    }
    ReadResult ReadArriving(char *buffer, int maxCount, int waitMs) override {
        ++blindReads;
        if (blindStatus != IoStatus::Done) {
            return {blindStatus, 0};
        }
        if (now < arriveAt) {
            now = std::min<Clock::time_point>(now + milliseconds(waitMs), arriveAt);
        }
        return now < arriveAt ? ReadResult{} : ReadQueued(buffer, maxCount, 0);
    }
    void Pause(int ms) override {
        ++pauses;
        now += milliseconds(ms);
    }
    Clock::time_point Now() override { return now; }
};

TEST(QueuedInput, AFailingQueryNeverEndsAWaitAtOnce) {
    const milliseconds limit(500);
    const struct {
        const char *what;
        std::deque<QueueAnswer> answers;
        QueueAnswer thereafter;
        IoStatus afterwards; // what the next look at the queue says
        bool endsAtDeadline;
        bool readsBlind;
    } cases[] = {
        {"the device goes away", {Works()}, Fails(kGone), IoStatus::Lost, false, false},
        {"a failure that persists on a port whose queries worked",
         {Works()},
         Fails(kBadParameter),
         IoStatus::Failed,
         true,
         false},
        {"one failure among working queries",
         {Works(), Fails(kNotReady)},
         Works(),
         IoStatus::Done,
         true,
         false},
        {"different errors in turn, never working",
         {Fails(kNotReady), Fails(kBadParameter), Fails(kNotReady), Fails(kBadParameter)},
         Works(),
         IoStatus::Done,
         true,
         false},
        {"queries that never work on this port",
         {},
         Fails(kBadParameter),
         IoStatus::Done,
         true,
         true},
    };
    for (const auto &c : cases) {
        FakeDevice device;
        device.answers = c.answers;
        device.thereafter = c.thereafter;
        QueuedInput input(device);
        const Clock::time_point deadline = device.now + limit;
        input.WaitForInput(deadline);
        EXPECT_EQ(device.now >= deadline, c.endsAtDeadline) << c.what;
        EXPECT_EQ(input.BytesWaiting().status, c.afterwards) << c.what;
        EXPECT_EQ(input.ReadsBlind(), c.readsBlind) << c.what;
        // Every query but the last is followed by a pause: nothing spins. Failing queries are
        // asked again after kFailurePauseMs, not once a millisecond.
        EXPECT_LE(device.queries, device.pauses + 2) << c.what;
        if (!c.thereafter.ok) {
            EXPECT_LE(device.queries, 500 / QueuedInput::kFailurePauseMs + 2) << c.what;
        }
    }
}

TEST(QueuedInput, InputThatArrivesEndsTheWait) {
    FakeDevice device;
    device.answers = {Works(), Works(), Fails(kBadParameter)};
    device.thereafter = Works(2);
    device.arriving = "OK";
    QueuedInput input(device);
    input.WaitForInput(device.now + milliseconds(500));
    EXPECT_LT(device.now, Clock::time_point{} + milliseconds(100));
    ASSERT_EQ(input.BytesWaiting().count, 2);
    char bytes[4] = {};
    EXPECT_EQ(input.Read(bytes, 4, 50).count, 2);
    EXPECT_STREQ(bytes, "OK");
}

// A virtual COM port whose driver fails every queue query: its bytes are read all the same,
// by reads that end as soon as a byte has arrived, so a wait sleeps in the driver and ends
// when the reply comes.
TEST(QueuedInput, APortWhoseQueriesNeverWorkIsReadWithoutThem) {
    FakeDevice device;
    device.thereafter = Fails(kBadParameter);
    device.arriving = "ABC";
    device.arriveAt = device.now + milliseconds(120);
    QueuedInput input(device);

    EXPECT_EQ(input.BytesWaiting().status, IoStatus::Failed);
    input.WaitForInput(device.now + milliseconds(500));
    EXPECT_TRUE(input.ReadsBlind());
    EXPECT_EQ(device.queries, QueuedInput::kFailuresBeforeReadingBlind);
    EXPECT_EQ(device.now, device.arriveAt);
    EXPECT_LE(device.blindReads, 3);

    const ReadResult waiting = input.BytesWaiting();
    EXPECT_EQ(waiting.status, IoStatus::Done);
    ASSERT_EQ(waiting.count, 3);
    char bytes[4] = {};
    EXPECT_EQ(input.Read(bytes, 2, 50).count, 2);
    EXPECT_EQ(input.Read(bytes + 2, 2, 50).count, 1);
    EXPECT_STREQ(bytes, "ABC");
    EXPECT_EQ(device.queries, QueuedInput::kFailuresBeforeReadingBlind);

    // Nothing more arrives: the next wait sleeps in the driver's read until its deadline.
    const Clock::time_point deadline = device.now + milliseconds(300);
    input.WaitForInput(deadline);
    EXPECT_EQ(device.now, deadline);
    EXPECT_EQ(input.BytesWaiting().count, 0);

    // With no query left, the read tells that the device has gone.
    device.blindStatus = IoStatus::Lost;
    input.WaitForInput(device.now + milliseconds(300));
    EXPECT_EQ(input.BytesWaiting().status, IoStatus::Lost);
}

TEST(QueuedInput, ABlindReadThatFailsIsNotRepeatedAtOnce) {
    FakeDevice device;
    device.thereafter = Fails(kBadParameter);
    QueuedInput input(device);
    for (int i = 0; i < QueuedInput::kFailuresBeforeReadingBlind; ++i) {
        input.BytesWaiting();
    }
    ASSERT_TRUE(input.ReadsBlind());
    device.blindStatus = IoStatus::Failed;
    const Clock::time_point deadline = device.now + milliseconds(500);
    input.WaitForInput(deadline);
    EXPECT_EQ(device.now, deadline);
    EXPECT_LE(device.blindReads, 500 / QueuedInput::kFailurePauseMs + 2);
}

} // namespace
