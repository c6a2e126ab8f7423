/*
 * Starts ser2net as a child process on a config file written to a fresh temporary folder, serving
 * one serial device at a free loopback port as plain TCP or as telnet with RFC 2217. The
 * constructor returns only once that port is listening, found by reading /proc/net/tcp rather than
 * by connecting. ser2net's output goes to a log file in the same folder, which Log reads back for
 * error messages. The destructor terminates and reaps the child, then removes the folder.
 */
#include "tests/support/Ser2netProcess.h"

#include "tests/support/ScriptedServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pelmora::test {

namespace {

constexpr const char *kSer2net = "/usr/sbin/ser2net";

std::string MakeTempDir() {
    // TMPDIR is used when set and non-empty, otherwise /tmp.
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pelmora-ser2net-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    }
    return pattern;
}

// True when something listens on 127.0.0.1:port, read from the kernel's table, so that no
// probing connection takes the server's one connection.
bool Listening(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // The first line of the table is its header and is skipped.
    std::getline(table, line);
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // Only a listening socket counts; an established connection on the same local port shows
        // another state.
        if (local == wanted && state == "0A") {
            return true;
        }
    }
    return false;
}

} // namespace

Ser2netProcess::Ser2netProcess(const std::string &device, Mode mode, int rate,
                               std::optional<int> maxConnections)
    : m_mode(mode), m_dir(MakeTempDir()), m_port(FreeTcpPort()) {
    const std::string config = m_dir + "/ser2net.yaml";
    {
        std::ofstream out(config);
        out << "%YAML 1.1\n---\n"
            << "connection: &pelmora\n"
            << "    accepter: " << (mode == Mode::Rfc2217 ? "telnet(rfc2217),tcp" : "tcp")
            << ",127.0.0.1," << m_port << "\n"
            << "    connector: serialdev," << device << "," << rate << "n81,local\n"
            << "    options:\n"
            << "      kickolduser: false\n";
        // max-connections is written only when the caller gives it.
        if (maxConnections) {
            out << "      max-connections: " << *maxConnections << "\n";
        }
    }
    const std::string log = m_dir + "/ser2net.log";
    const std::string pidFile = m_dir + "/ser2net.pid";
    m_pid = fork();
    if (m_pid == 0) {
        // In the child, standard output and error both go to the truncated log; exit status 127
        // reports an exec that failed.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl(kSer2net, kSer2net, "-n", "-d", "-c", config.c_str(), "-P", pidFile.c_str(),
                static_cast<char *>(nullptr));
        _exit(127);
    }
    // Generous: a busy machine may take long to start it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Listening(m_port)) {
        int status = 0;
        // The wait stops early when the child has already ended, or after 30 s; the log is read
        // first because the folder that holds it is removed before the throw.
        if (m_pid < 0 || ::waitpid(m_pid, &status, WNOHANG) == m_pid ||
            std::chrono::steady_clock::now() > deadline) {
            const std::string output = Log();
            m_pid = -1;
            std::filesystem::remove_all(m_dir);
            throw std::runtime_error("ser2net did not start: " + output);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Ser2netProcess::~Ser2netProcess() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::string Ser2netProcess::Url() const {
    return std::string(m_mode == Mode::Rfc2217 ? "rfc2217" : "socket") +
           "://127.0.0.1:" + std::to_string(m_port);
}

std::string Ser2netProcess::Log() const {
    std::ifstream in(m_dir + "/ser2net.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace pelmora::test
