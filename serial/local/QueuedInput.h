#pragma once

#include "serial/SerialBackend.h"

#include <chrono>
#include <string>

namespace pelmora {

// What one query of a device's input queue answered.
struct QueueAnswer {
    bool ok = true;
    int count = 0;           // bytes waiting, when the query worked
    unsigned long error = 0; // the system's error, when it failed
};

// The calls of a device whose input is found by asking its queue before each read, the way
// a Windows serial port is read (ClearCommError, then ReadFile of what waits).
class QueuedInputCalls {
public:
    virtual ~QueuedInputCalls() = default;
    virtual QueueAnswer QueryQueue() = 0;
    // True for the errors with which the system says that the device has gone.
    virtual bool MeansGone(unsigned long error) const = 0;
    // Reads bytes already waiting; waitMs bounds a read that the device still runs.
    virtual ReadResult ReadQueued(char *buffer, int maxCount, int waitMs) = 0;
    // Reads without asking the queue: returns as soon as a byte has arrived, or after waitMs
    // with none (at once for 0).
    virtual ReadResult ReadArriving(char *buffer, int maxCount, int waitMs) = 0;
    virtual void Pause(int ms) = 0;
    virtual std::chrono::steady_clock::time_point Now() = 0;
};

// The input side of such a device, with the rules for a queue query that fails:
// - an error that means the device has gone ends every read and closes the port;
// - any other error never ends a wait at once: the wait pauses and asks again, and ends at
//   its deadline when the failure persists (the same error from every query until then);
// - a port whose queries have never worked since it was opened, failing
//   kFailuresBeforeReadingBlind times in a row with the same error, is read from then on
//   with ReadArriving alone, through a small buffer of its own.
class QueuedInput {
public:
    static constexpr int kFailuresBeforeReadingBlind = 3;
    // The pause between queries while they fail; while they work, one millisecond.
    static constexpr int kFailurePauseMs = 10;

    explicit QueuedInput(QueuedInputCalls &calls) : m_calls(calls) {}

    ReadResult BytesWaiting();
    ReadResult Read(char *buffer, int maxCount, int waitMs);
    void WaitForInput(std::chrono::steady_clock::time_point deadline);

    // True once queries have been given up for ReadArriving.
    bool ReadsBlind() const { return m_readsBlind; }

private:
    ReadResult Query();
    // Records a failed query; true when it makes the port read blind from now on.
    bool CountFailure(unsigned long error);
    ReadResult FillBlind(int waitMs);
    void WaitBlind(std::chrono::steady_clock::time_point deadline);

    QueuedInputCalls &m_calls;
    bool m_queriesWorked = false;
    bool m_readsBlind = false;
    bool m_gone = false;
    int m_failuresInARow = 0;
    unsigned long m_lastError = 0;
    // Bytes that ReadArriving delivered and no Read has taken yet.
    std::string m_arrived;
};

} // namespace pelmora
