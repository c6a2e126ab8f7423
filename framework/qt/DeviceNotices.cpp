#include "framework/qt/DeviceNotices.h"

#include "framework/Dialog.h"
#include "serial/ports/PortNames.h"
#include "serial/ports/PortsFilePaths.h"

#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace pelmora {

namespace {

// A ports file, watched through its folder: editors replace a file as often as they write it.
struct FileWatch {
    int descriptor;
    std::string name;
};

class DirectoryWatch {
public:
    DirectoryWatch(const std::string &directory, const std::vector<std::filesystem::path> &files) {
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify < 0) {
            return;
        }
        // Opening, reading and attribute changes of the devices are no arrivals or removals.
        constexpr std::uint32_t kMask =
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
        const int devices =
            directory.empty() ? -1 : inotify_add_watch(m_inotify, directory.c_str(), kMask);
        // A folder that does not exist yet is not watched: its file counts from the next start.
        for (const std::filesystem::path &file : files) {
            const int descriptor = inotify_add_watch(m_inotify, file.parent_path().c_str(),
                                                     kMask | IN_CLOSE_WRITE | IN_ONLYDIR);
            // In the devices' own folder every entry counts already.
            if (descriptor >= 0 && descriptor != devices) {
                m_files.push_back({descriptor, file.filename().string()});
            }
        }
        if (devices < 0 && m_files.empty()) {
            close(m_inotify);
            m_inotify = -1;
            return;
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_inotify, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
    }

    ~DirectoryWatch() {
        m_notifier.reset();
        if (m_inotify >= 0) {
            close(m_inotify);
        }
    }

    DirectoryWatch(const DirectoryWatch &) = delete;
    DirectoryWatch &operator=(const DirectoryWatch &) = delete;

    std::vector<CDialog *> dialogs;

private:
    void ReadEvents() {
        // The events say nothing a dialog needs but whether they concern ports: a list is read
        // afresh.
        alignas(inotify_event) std::array<char, 4096> buffer;
        bool any = false;
        for (;;) {
            const ssize_t got = read(m_inotify, buffer.data(), buffer.size());
            if (got > 0) {
                any = any || ConcernsPorts(buffer.data(), static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        if (!any) {
            return;
        }
        // A copy: a handler may open or close a dialog.
        const std::vector<CDialog *> receivers = dialogs;
        for (CDialog *dialog : receivers) {
            if (std::find(dialogs.begin(), dialogs.end(), dialog) != dialogs.end()) {
                dialog->OnDeviceChange(DBT_DEVNODES_CHANGED, 0);
            }
        }
    }

    // In a ports file's folder only that file counts; in the devices' folder every entry.
    bool ConcernsPorts(const char *events, std::size_t size) const {
        for (std::size_t at = 0; at + sizeof(inotify_event) <= size;) {
            inotify_event event{};
            std::memcpy(&event, events + at, sizeof event);
            const char *name = events + at + sizeof event;
            at += sizeof event + event.len;
            const int wd = event.wd;
            const auto file = std::find_if(m_files.begin(), m_files.end(),
                                           [wd](const FileWatch &f) { return f.descriptor == wd; });
            if (file == m_files.end() || (event.len > 0 && file->name == name)) {
                return true;
            }
        }
        return false;
    }

    int m_inotify = -1;
    std::vector<FileWatch> m_files;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

std::unique_ptr<DirectoryWatch> g_watch;

} // namespace

void DeviceNotices::Add(CDialog &dialog) {
    if (!g_watch) {
        g_watch = std::make_unique<DirectoryWatch>(PortNames::FromEnvironment().WatchedDirectory(),
                                                   PortsFilePaths());
    }
    g_watch->dialogs.push_back(&dialog);
}

void DeviceNotices::Remove(CDialog &dialog) {
    if (!g_watch) {
        return;
    }
    std::erase(g_watch->dialogs, &dialog);
    if (g_watch->dialogs.empty()) {
        g_watch.reset();
    }
}

} // namespace pelmora
