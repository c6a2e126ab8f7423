#pragma once

#include <string>

namespace pelmora::test {

// A pseudo-terminal of the test's own: a real terminal device at SlavePath() for as long as
// the object holds the master end open. Throws std::runtime_error when none can be made.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    int MasterFd() const { return m_master; }
    const std::string &SlavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    std::string m_slavePath;
};

} // namespace pelmora::test
