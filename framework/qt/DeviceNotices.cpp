#include "framework/qt/DeviceNotices.h"

#include "framework/Dialog.h"
#include "serial/PortNames.h"

#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace pelmora {

namespace {

class DirectoryWatch {
public:
    explicit DirectoryWatch(const std::string &directory) {
        if (directory.empty()) {
            return;
        }
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify < 0) {
            return;
        }
        // Opening, reading and attribute changes of the devices are no arrivals or removals.
        constexpr std::uint32_t kMask =
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
        if (inotify_add_watch(m_inotify, directory.c_str(), kMask) < 0) {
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
        // The events themselves say nothing a dialog needs: a list is read afresh.
        alignas(inotify_event) std::array<char, 4096> buffer;
        bool any = false;
        for (;;) {
            const ssize_t got = read(m_inotify, buffer.data(), buffer.size());
            if (got > 0) {
                any = true;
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

    int m_inotify = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

std::unique_ptr<DirectoryWatch> g_watch;

} // namespace

void DeviceNotices::Add(CDialog &dialog) {
    if (!g_watch) {
        g_watch = std::make_unique<DirectoryWatch>(PortNames::FromEnvironment().WatchedDirectory());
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
