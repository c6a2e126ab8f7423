#pragma once

#include "framework/qt/DialogControls.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace pelmora {

class CDialog;
struct DialogTemplate;

// The Qt window of a CDialog: made from the template, it turns Qt's events into the dialog's
// messages. Escape sends IDCANCEL; Enter sends the id of the focused push button, else that of
// the default push button, else IDOK; the close box sends IDCANCEL. Window managers let no
// program extend their window menu, so the system menu is one of the dialog's own, popped up on
// a right click, Shift+F10 or the Menu key, with Minimize (where the template has a minimise
// box) and Close before the items the dialog appends.
class DialogWindow : public QDialog {
    Q_OBJECT

public:
    DialogWindow(CDialog &dialog, const DialogTemplate &dialogTemplate, QWidget *owner);
    ~DialogWindow() override;

    // The control with that id, or nullptr.
    QWidget *Control(int nID) const;
    QMenu &SystemMenu() { return m_systemMenu; }
    // Gives the focus to the first visible control with a tab stop.
    void FocusFirstTabStop();

    // Disables the window (no clicks, no keys, no close) or enables it again, with the focus
    // where it was.
    void EnableInput(bool bEnable);
    // The X server destroyed the window: the dialog ends as after its close box.
    void OnWindowLost();
    // From any thread: makes the window's thread run the call that its dialog's job hands over,
    // from whatever loop it runs then (a message box's included). The job's thread touches
    // nothing of Qt's: it only counts up an eventfd that the window's thread watches.
    void WakeForJobCall();

    void SetTimer(std::uintptr_t nIDEvent, unsigned nElapse);
    void KillTimer(std::uintptr_t nIDEvent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The command that Enter sends.
    int EnterCommand() const;
    void PopupSystemMenu(const QPoint &globalPos);

    CDialog &m_dialog;
    std::vector<DialogControl> m_controls;
    std::map<std::uintptr_t, std::unique_ptr<QTimer>> m_timers;
    QMenu m_systemMenu;
    QPointer<QWidget> m_focusWhileDisabled;
    int m_jobWake = -1;
    std::unique_ptr<QSocketNotifier> m_jobWakeNotifier;
};

} // namespace pelmora
