/*
 * Gives tests a file-based channel to the host, sysfs lookups for USB serial ttys, and reads of a
 * simulator log. AskHost writes a request into the requests folder under ResultsDir (empty when
 * PELMORA_RESULTS is unset) and uses WaitUntil to wait for the host's .done answer. SimRecord
 * notes its log's size when constructed, and its reads return only the records written after that.
 */
#include "tests/real-drivers/HostLink.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace pelmora::test {

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A missing or unreadable file counts as size 0, so a SimRecord made before its log exists reads
// from the start.
std::size_t FileSize(const std::string &path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<std::size_t>(size);
}

} // namespace

std::string ResultsDir() {
    const char *dir = std::getenv("PELMORA_RESULTS");
    return dir != nullptr ? dir : "";
}

bool AskHost(const std::string &request) {
    // The atomic counter keeps request names distinct within this process; the pid separates
    // processes.
    static std::atomic<int> count{0};
    const fs::path base = fs::path(ResultsDir()) / "requests" /
                          (std::to_string(::getpid()) + "-" + std::to_string(++count));
    const fs::path pending = base.string() + ".tmp";
    // The request is written under .tmp and then renamed, so a watcher of .req files never sees
    // one half-written.
    std::ofstream(pending) << request << "\n";
    fs::rename(pending, base.string() + ".req");
    const fs::path done = base.string() + ".done";
    if (!WaitUntil([&] { return fs::exists(done); }, std::chrono::seconds(30))) {
        return false;
    }
    const std::string answer = ReadFile(done);
    fs::remove(done);
    // Only an answer beginning with "ok" is success; a 30 s timeout also gives false.
    return answer.rfind("ok", 0) == 0;
}

bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        // The condition is checked before the deadline, so even a zero timeout checks it once.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string UsbAttribute(const std::string &tty, const std::string &name) {
    // The tty's device is the usb-serial port; the USB device is the first ancestor with a
    // vendor ID.
    std::error_code error;
    fs::path dir = fs::canonical(fs::path("/sys/class/tty") / tty / "device", error);
    // The loop also stops on a lookup error or at the root.
    while (!error && dir != dir.root_path() && !fs::exists(dir / "idVendor")) {
        dir = dir.parent_path();
    }
    if (error) {
        return "";
    }
    std::string value = ReadFile(dir / name);
    // Trailing newlines are dropped so the value compares equal to a bare serial.
    while (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return value;
}

std::optional<std::string> UsbTtyWithSerial(const std::string &serial) {
    std::error_code error;
    for (const auto &entry : fs::directory_iterator("/sys/class/tty", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0 && fs::exists("/dev/" + name) &&
            UsbAttribute(name, "serial") == serial) {
            return name;
        }
    }
    return std::nullopt;
}

std::string ComOfUsbTty(const std::string &tty) {
    // Dropping "ttyUSB" gives the index: ttyUSB0 is COM33, ttyUSB1 is COM34.
    return "COM" + std::to_string(33 + std::stoi(tty.substr(6)));
}

SimRecord::SimRecord(const std::string &simName)
    : m_path(ResultsDir() + "/sims/" + simName + ".log"), m_offset(FileSize(m_path)) {}

std::vector<std::string> SimRecord::Since() const {
    // The simulator writes a record 300 ms after its last byte (--record-idle): 800 ms
    // with no growth means the record is whole.
    std::size_t size = FileSize(m_path);
    for (int quiet = 0; quiet < 8;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::size_t now = FileSize(m_path);
        // Any growth resets the count, so this returns only after eight unchanged 100 ms polls in
        // a row.
        quiet = now == size ? quiet + 1 : 0;
        size = now;
    }
    return SoFar();
}

std::vector<std::string> SimRecord::SoFar() const {
    const std::string text = ReadFile(m_path);
    std::vector<std::string> records;
    // A log shorter than the offset yields no records.
    std::istringstream lines(text.substr(std::min(m_offset, text.size())));
    for (std::string line; std::getline(lines, line);) {
        records.push_back(line);
    }
    return records;
}

} // namespace pelmora::test
