#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace pelmora::test {

// Starts pelmora-sim in a fresh temporary directory and waits (max ~5 s) for its ready line.
// Failing to start throws std::runtime_error with the simulator's error output. A simulator
// that ends with an error status, by a signal, or after writing to its error output (such as a
// sanitizer's report) fails the running test with that output; outside a GoogleTest test it
// ends the test program.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> extraArgs = {}, int port = 7);
    ~SimProcess(); // Stop() and remove the temp dir
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    int Port() const { return m_port; }
    // The temp dir holding COM<n>.
    const std::string &DeviceDir() const { return m_dir; }
    std::string LinkPath() const;
    const std::string &SlavePath() const { return m_slavePath; }
    // SIGTERM + waitpid; idempotent.
    void Stop();
    // Still alive.
    bool Running();
    // The signal that ended the simulator (a crash), 0 when it exited or has not ended.
    int EndingSignal() const { return m_endingSignal; }
    // Stops the simulator, then returns the transcript records, e.g.
    // "38400\tTERMINAL OFF\\r\\n" (one string per record, without the trailing newline).
    std::vector<std::string> Transcript();
    // The transcript records written so far, the simulator still running; the last one may
    // still grow.
    std::vector<std::string> TranscriptSoFar() const;

private:
    std::string ErrorOutput() const;
    // Records how the simulator ended and fails the test when it ended badly.
    void CheckEnding(int waitStatus);

    int m_port;
    std::string m_dir;
    std::string m_slavePath;
    pid_t m_pid = -1;
    int m_endingSignal = 0;
};

// Sets an environment variable for its lifetime, restoring the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::string &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string m_name;
    bool m_hadValue = false;
    std::string m_oldValue;
};

} // namespace pelmora::test
