#include "tools/sim/DeviceLink.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::sim {

namespace {

// True when both paths name the same device node.
bool SameNode(const std::string &a, const std::string &b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

bool DeviceLink::Create(const std::string &path, const std::string &target, std::string &error) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = path + " exists and is not a symlink";
            return false;
        }
        // A link to this simulator's own terminal is a killed simulator's that had the same
        // terminal number: that terminal was free until now, so nothing else uses the link.
        if (stat(path.c_str(), &st) == 0 && !SameNode(path, target)) {
            error = path + " is in use: it points to an existing device";
            return false;
        }
        if (unlink(path.c_str()) != 0 && errno != ENOENT) {
            error = "cannot remove the stale link " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    m_path = path;
    m_target = target;
    return true;
}

void DeviceLink::Remove() {
    if (m_path.empty())
        return;
    char buffer[PATH_MAX];
    const ssize_t n = readlink(m_path.c_str(), buffer, sizeof buffer);
    if (n >= 0 && std::string(buffer, static_cast<size_t>(n)) == m_target)
        unlink(m_path.c_str());
    m_path.clear();
}

} // namespace pelmora::sim
