/*
 * Closes windows whose X window was destroyed from outside the program. While at least one dialog
 * is registered, a native event filter watches XCB DestroyNotify events and matches their window
 * against every top-level widget. A match is closed later from the event loop: a registered dialog
 * through its callback, any other window through close(). Add installs the filter with the first
 * registration and Remove takes it out with the last.
 */
#include "framework/qt/LostWindows.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <map>
#include <memory>

namespace pelmora {

namespace {

// What closes each open dialog when its window is lost.
std::map<const QWidget *, std::function<void()>> g_dialogs;

class DestroyNotifyFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The mask drops the bit that marks an event as sent by another client, so sent events
        // count too.
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) {
            return false;
        }
        const xcb_window_t window =
            reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
        // A window that the program destroys itself has left its widget by now.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->internalWinId() == window) {
                // Later, from the loop: Qt is still handling the event.
                QMetaObject::invokeMethod(
                    widget, [widget] { Close(*widget); }, Qt::QueuedConnection);
            }
        }
        // Returns false in every case, so Qt still handles the event itself.
        return false;
    }

private:
    static void Close(QWidget &widget) {
        // Looked up when the call runs, so a dialog removed meanwhile is closed with close()
        // instead.
        const auto found = g_dialogs.find(&widget);
        if (found != g_dialogs.end()) {
            found->second();
        } else {
            widget.close();
        }
    }
};

std::unique_ptr<DestroyNotifyFilter> g_filter;

} // namespace

void LostWindows::Add(const QWidget &dialog, std::function<void()> whenLost) {
    if (!g_filter) {
        g_filter = std::make_unique<DestroyNotifyFilter>();
        QCoreApplication::instance()->installNativeEventFilter(g_filter.get());
    }
    g_dialogs[&dialog] = std::move(whenLost);
}

void LostWindows::Remove(const QWidget &dialog) {
    g_dialogs.erase(&dialog);
    if (g_dialogs.empty()) {
        // The filter is removed from the application before it is freed.
        QCoreApplication::instance()->removeNativeEventFilter(g_filter.get());
        g_filter.reset();
    }
}

} // namespace pelmora
