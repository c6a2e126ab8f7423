#pragma once

#include <string>

namespace pelmora::sim {

// The name DIR/COM<n> under which clients find the simulated port: a symlink to the
// pseudo-terminal, removed again when the simulator stops.
class DeviceLink {
public:
    DeviceLink() = default;
    ~DeviceLink() { Remove(); }
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

    // Refuses a file that is not a symlink and a symlink to another device that still exists;
    // one left by a simulator that was killed, dangling or pointing to `target` (the terminal
    // that simulator had is this one's now), is replaced.
    bool Create(const std::string &path, const std::string &target, std::string &error);
    // Removes the link if it still points where this object made it point.
    void Remove();

private:
    std::string m_path;
    std::string m_target;
};

} // namespace pelmora::sim
