#pragma once

#include "tools/sim/Instrument.h"
#include "tools/sim/LineAssembler.h"
#include "tools/sim/SimOptions.h"

#include <chrono>
#include <deque>
#include <string>

namespace pelmora::sim {

class PtyPort;
class TranscriptLog;

// Runs the instrument on the port: reads lines, answers them at the rate the client set,
// records them, until a stop request arrives or the scenario hangs up.
class Simulator {
public:
    Simulator(const SimOptions &options, PtyPort &port, TranscriptLog &log);

    // Serves until `stopFd` (a signalfd) becomes readable or the hang-up line arrives.
    // Returns the exit status: 0 when stopped or hung up as asked, 1 on a failure.
    int Run(int stopFd);

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        Clock::time_point due;
        std::string bytes;
    };

    // Reads what has arrived and answers the lines it ends; false on a failure.
    bool ReceiveAvailable();
    void QueueReply(std::string bytes, int baud);
    bool SendDue();
    // How long after the last byte an open record is written.
    std::chrono::milliseconds RecordIdle() const;
    int PollTimeoutMs() const;
    // Writes the finished records, and what is new of the one still open.
    void WriteRecords();

    const SimOptions &m_options;
    PtyPort &m_port;
    TranscriptLog &m_log;
    Instrument m_instrument;
    LineAssembler m_lines;
    int m_linesReceived = 0;
    bool m_hangingUp = false; // the line to hang up after has come
    Clock::time_point m_lastByte;
    std::deque<Pending> m_pending; // replies waiting for their delay
    std::string m_output;          // due bytes the terminal has not taken yet
};

} // namespace pelmora::sim
