#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace pelmora {

// Tells the dialog when devices come or go. On Linux: an inotify watch on the directory that
// holds the port names (entries created, deleted or moved). On Windows: WM_DEVICECHANGE, which
// the system broadcasts to the top-level windows, taken from the window's native events.
class DeviceChangeWatcher : public QObject {
    Q_OBJECT

public:
    // Linux watches the directory (nothing when it is empty or cannot be watched); Windows
    // listens to the window.
    DeviceChangeWatcher(QWidget &window, const QString &directory);
    ~DeviceChangeWatcher() override;

signals:
    // The event type and data word of the notice; 0 where the platform has none.
    void DeviceChanged(unsigned nEventType, std::uintptr_t dwData);

private:
#ifdef _WIN32
    class NativeFilter;
    std::unique_ptr<NativeFilter> m_filter;
#else
    void ReadEvents();

    int m_inotify = -1;
    QSocketNotifier *m_notifier = nullptr;
#endif
};

} // namespace pelmora
