#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace pelmora::test {

// One accepted connection, as a script of a server sees it.
class ServerPeer {
public:
    explicit ServerPeer(int fd) : m_fd(fd) {}

    // False once the client has gone.
    bool Send(std::string_view bytes);
    // Reads until `bytes` has arrived (true) or the wait or the stream ends (false).
    bool Expect(std::string_view bytes, int waitMs = 3000);
    // Reads until the client closes or the wait ends; true when it closed.
    bool ExpectEnd(int waitMs = 3000);
    // Everything received so far.
    const std::string &Received() const { return m_received; }

private:
    // Reads what arrives within waitMs; false at the end of the stream.
    bool ReadSome(int waitMs);

    int m_fd;
    std::string m_received;
};

// A TCP server on 127.0.0.1 and a free port that plays `script` to each connection, one at a
// time, on a thread of its own, and closes the connection when the script returns. A client
// that connects while a script runs waits in the listen queue.
class ScriptedServer {
public:
    using Script = std::function<void(ServerPeer &)>;

    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    int Port() const { return m_port; }
    // "SCHEME://127.0.0.1:PORT"
    std::string Url(const std::string &scheme) const;
    // Connections accepted so far.
    int Connections() const { return m_connections; }

private:
    void Serve();

    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// A TCP port on 127.0.0.1 that nothing listens on right now.
int FreeTcpPort();

} // namespace pelmora::test
