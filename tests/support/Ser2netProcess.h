#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace pelmora::test {

// Debian's ser2net serving one device on 127.0.0.1 and a free port, in the foreground with a
// configuration of its own (never the system's file or service). Stopped by its process id.
class Ser2netProcess {
public:
    enum class Mode { Rfc2217, Raw };

    // Serves `device` (opened at `rate`, 8N1, which a raw port keeps) once ser2net listens;
    // `maxConnections` clients at a time, by default ser2net's own default (one).
    // Throws std::runtime_error with ser2net's output when it does not start.
    Ser2netProcess(const std::string &device, Mode mode, int rate = 38400,
                   std::optional<int> maxConnections = std::nullopt);
    ~Ser2netProcess();
    Ser2netProcess(const Ser2netProcess &) = delete;
    Ser2netProcess &operator=(const Ser2netProcess &) = delete;

    int Port() const { return m_port; }
    // "rfc2217://127.0.0.1:PORT" or "socket://127.0.0.1:PORT".
    std::string Url() const;
    // What ser2net wrote, for a failure's message.
    std::string Log() const;

private:
    Mode m_mode;
    std::string m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
};

} // namespace pelmora::test
