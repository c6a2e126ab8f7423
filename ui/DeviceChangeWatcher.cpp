/*
 * Reports that devices came or went through the DeviceChanged signal. On builds other than
 * Windows, the constructor opens a nonblocking inotify descriptor watching the directory, a
 * QSocketNotifier calls ReadEvents when it becomes readable, and ReadEvents drains it and emits
 * DeviceChanged(0, 0) once per wakeup that read anything. On Windows, an application-wide native
 * event filter emits DeviceChanged with wParam and lParam for each WM_DEVICECHANGE sent to the
 * given window. The watcher is a QObject child of that window, so it is destroyed with it.
 */
#include "ui/DeviceChangeWatcher.h"

#include <QSocketNotifier>
#include <QWidget>

#ifdef _WIN32
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <windows.h>
#else
#include <array>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace pelmora {

#ifndef _WIN32

DeviceChangeWatcher::DeviceChangeWatcher(QWidget &window, const QString &directory)
    : QObject(&window) {
    // With no directory, m_inotify stays -1, so the watcher never emits and the destructor has
    // nothing to close.
    if (directory.isEmpty()) {
        return;
    }
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) {
        return;
    }
    // Opening, reading and attribute changes of the devices are no arrivals or removals.
    constexpr std::uint32_t kMask =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    // If the watch cannot be added, the descriptor is closed and reset to -1 so the destructor
    // skips it.
    if (inotify_add_watch(m_inotify, directory.toLocal8Bit().constData(), kMask) < 0) {
        close(m_inotify);
        m_inotify = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DeviceChangeWatcher::ReadEvents);
}

DeviceChangeWatcher::~DeviceChangeWatcher() {
    if (m_inotify >= 0) {
        // The notifier is deleted before close so it never watches a descriptor that is already
        // closed.
        delete m_notifier;
        close(m_inotify);
    }
}

void DeviceChangeWatcher::ReadEvents() {
    // The events themselves say nothing the rebuild needs: the list is read afresh.
    alignas(inotify_event) std::array<char, 4096> buffer;
    bool any = false;
    // Reads repeat until one returns 0 or fails (EAGAIN on the nonblocking descriptor), so one
    // wakeup consumes every queued event.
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
    if (any) {
        emit DeviceChanged(0, 0);
    }
}

#else

class DeviceChangeWatcher::NativeFilter final : public QAbstractNativeEventFilter {
public:
    NativeFilter(DeviceChangeWatcher &watcher, QWidget &window)
        : m_watcher(watcher), m_window(window) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        const auto *msg = static_cast<const MSG *>(message);
        // The filter sees every native message of the application, so only WM_DEVICECHANGE
        // addressed to this window emits.
        if (eventType == "windows_generic_MSG" && msg->message == WM_DEVICECHANGE &&
            msg->hwnd == reinterpret_cast<HWND>(m_window.winId())) {
            emit m_watcher.DeviceChanged(static_cast<unsigned>(msg->wParam),
                                         static_cast<std::uintptr_t>(msg->lParam));
        }
        // The message goes on to the default handling.
        return false;
    }

private:
    DeviceChangeWatcher &m_watcher;
    QWidget &m_window;
};

DeviceChangeWatcher::DeviceChangeWatcher(QWidget &window, const QString &)
    : QObject(&window), m_filter(std::make_unique<NativeFilter>(*this, window)) {
    QCoreApplication::instance()->installNativeEventFilter(m_filter.get());
}

DeviceChangeWatcher::~DeviceChangeWatcher() {
    // Removal happens in the destructor body, before the m_filter member is destroyed.
    QCoreApplication::instance()->removeNativeEventFilter(m_filter.get());
}

#endif

} // namespace pelmora
