#include "framework/qt/DialogWindow.h"

#include "framework/Dialog.h"
#include "framework/WinApp.h"
#include "framework/qt/DeviceNotices.h"
#include "framework/qt/DialogUnits.h"
#include "framework/qt/LostWindows.h"
#include "framework/qt/QtHandles.h"
#include "framework/qt/QtText.h"
#include "res/DialogTemplate.h"
#include "res/resource.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace pelmora {

namespace {

void AddCommand(QMenu &menu, unsigned id, const QString &text) {
    menu.addAction(text)->setData(id);
}

} // namespace

DialogWindow::DialogWindow(CDialog &dialog, const DialogTemplate &dialogTemplate, QWidget *owner)
    : QDialog(owner), m_dialog(dialog), m_systemMenu(this) {
    setWindowTitle(ToQString(dialogTemplate.caption));
    // A fixed-size dialog: caption, system menu and close box, a minimise box where the template
    // has one, never a maximise box.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (dialogTemplate.HasMinimizeBox()) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    setWindowFlags(flags);

    const DialogUnits units(font());
    const QIcon *icon = ToIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME));
    m_controls = CreateDialogControls(*this, dialogTemplate, units, *icon);
    setFixedSize(units.ToPixels(dialogTemplate.cx, dialogTemplate.cy));
    for (const DialogControl &control : m_controls) {
        if (auto *button = qobject_cast<QPushButton *>(control.widget)) {
            connect(button, &QPushButton::clicked, this, [this, id = control.id] {
                if (!m_dialog.JobRunning()) {
                    m_dialog.OnCommand(id, BN_CLICKED);
                }
            });
        } else if (auto *combo = qobject_cast<QComboBox *>(control.widget)) {
            connect(combo, &QComboBox::activated, this,
                    [this, id = control.id] { m_dialog.OnCommand(id, CBN_SELCHANGE); });
        }
    }

    if (dialogTemplate.HasMinimizeBox()) {
        AddCommand(m_systemMenu, SC_MINIMIZE, QStringLiteral("Mi&nimize"));
    }
    AddCommand(m_systemMenu, SC_CLOSE, QStringLiteral("&Close\tAlt+F4"));

    m_jobWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_jobWake < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd for the dialog's job");
    }
    m_jobWakeNotifier = std::make_unique<QSocketNotifier>(m_jobWake, QSocketNotifier::Read);
    connect(m_jobWakeNotifier.get(), &QSocketNotifier::activated, this, [this] {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_jobWake, &count, sizeof count);
        m_dialog.RunPendingJobCall();
    });
    DeviceNotices::Add(m_dialog);
    LostWindows::Add(*this, [this] { OnWindowLost(); });
}

DialogWindow::~DialogWindow() {
    m_jobWakeNotifier.reset();
    ::close(m_jobWake);
    LostWindows::Remove(*this);
    DeviceNotices::Remove(m_dialog);
}

QWidget *DialogWindow::Control(int nID) const {
    for (const DialogControl &control : m_controls) {
        if (control.id == nID) {
            return control.widget;
        }
    }
    return nullptr;
}

void DialogWindow::FocusFirstTabStop() {
    for (const DialogControl &control : m_controls) {
        if (control.widget->focusPolicy() != Qt::NoFocus && !control.widget->isHidden()) {
            control.widget->setFocus();
            return;
        }
    }
}

void DialogWindow::EnableInput(bool bEnable) {
    if (bEnable == isEnabled()) {
        return;
    }
    if (!bEnable) {
        // Disabling takes the focus away from the control that has it.
        m_focusWhileDisabled = focusWidget();
    }
    setEnabled(bEnable);
    if (bEnable && m_focusWhileDisabled != nullptr) {
        m_focusWhileDisabled->setFocus();
    }
}

void DialogWindow::OnWindowLost() {
    m_dialog.WindowLost();
}

void DialogWindow::WakeForJobCall() {
    const std::uint64_t one = 1;
    // Cannot fail but by overflowing the count, and then the window's thread is woken already.
    [[maybe_unused]] const ssize_t written = write(m_jobWake, &one, sizeof one);
}

void DialogWindow::SetTimer(std::uintptr_t nIDEvent, unsigned nElapse) {
    std::unique_ptr<QTimer> &timer = m_timers[nIDEvent];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // Coarse timers may be 5 % late; the port list's debounce is to keep its 500 ms.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer.get(), &QTimer::timeout, this,
                [this, nIDEvent] { m_dialog.OnTimer(nIDEvent); });
    }
    timer->start(static_cast<int>(nElapse));
}

void DialogWindow::KillTimer(std::uintptr_t nIDEvent) {
    const auto found = m_timers.find(nIDEvent);
    if (found != m_timers.end()) {
        found->second->stop();
    }
}

int DialogWindow::EnterCommand() const {
    for (const DialogControl &control : m_controls) {
        if (control.widget == focusWidget() && qobject_cast<QPushButton *>(control.widget)) {
            return control.id;
        }
    }
    for (const DialogControl &control : m_controls) {
        const auto *button = qobject_cast<QPushButton *>(control.widget);
        if (button != nullptr && button->isDefault()) {
            return control.id;
        }
    }
    return IDOK;
}

void DialogWindow::keyPressEvent(QKeyEvent *event) {
    // While a job runs the window is disabled, but for the moment that a message box of the job
    // takes to open or close: keys do nothing until the job has ended.
    if (m_dialog.JobRunning()) {
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            m_dialog.OnCommand(IDCANCEL, BN_CLICKED);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_dialog.OnCommand(static_cast<unsigned>(EnterCommand()), BN_CLICKED);
            return;
        case Qt::Key_Menu:
            PopupSystemMenu(mapToGlobal(QPoint(0, 0)));
            return;
        default:
            break;
        }
    }
    if (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
        PopupSystemMenu(mapToGlobal(QPoint(0, 0)));
        return;
    }
    // Past QDialog's own handling, which would take Enter and Escape with modifiers too.
    QWidget::keyPressEvent(event); // NOLINT(bugprone-parent-virtual-call)
}

void DialogWindow::closeEvent(QCloseEvent *event) {
    // The close box sends IDCANCEL; the dialog's handler decides whether it ends. The window
    // manager closes disabled windows too: not while a job runs.
    event->ignore();
    if (m_dialog.JobRunning()) {
        return;
    }
    m_dialog.OnCommand(IDCANCEL, BN_CLICKED);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent *event) {
    if (m_dialog.JobRunning()) {
        return;
    }
    PopupSystemMenu(event->globalPos());
}

void DialogWindow::PopupSystemMenu(const QPoint &globalPos) {
    const QAction *chosen = m_systemMenu.exec(globalPos);
    if (chosen != nullptr) {
        m_dialog.OnSysCommand(chosen->data().toUInt(), 0);
    }
}

} // namespace pelmora
