#pragma once

#include <string>

namespace pelmora::sim {

// The pseudo-terminal the instrument sits behind. The simulator keeps the slave side open
// itself, so that a client closing the port never leaves the master hung up.
class PtyPort {
public:
    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort &) = delete;
    PtyPort &operator=(const PtyPort &) = delete;

    // Creates the pair (master non-blocking, slave raw); false with the reason in `error`.
    bool Open(std::string &error);
    int MasterFd() const { return m_master; }
    const std::string &SlavePath() const { return m_slavePath; }
    // The rate the client last set on its side, in bits per second (0 if not a known rate).
    // A pseudo-terminal only stores it; the simulator compares it with its own.
    int Baud() const;
    // The instrument goes away: clients see the port hang up.
    void Close();

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

} // namespace pelmora::sim
