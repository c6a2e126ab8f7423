/*
 * Builds a QDialog from a resource template and drives it by command ids. Create looks the
 * template up once and sets the title and window flags. It then creates the controls in dialog
 * units, connects each push button's click to OnCommand with its id, builds the system menu, runs
 * OnInitDialog and focuses the first focusable visible control. DoModal runs Create, then exec
 * until EndDialog hands a code to done. The keyboard, the close box and the system menu all end in
 * OnCommand or OnSysCommand, and timers kept by id in m_timers end in OnTimer, so subclasses
 * override those virtuals.
 */
#include "ui/Dialog.h"

#include "res/DialogTemplate.h"
#include "res/resource.h"
#include "ui/DialogUnits.h"
#include "ui/SystemMenu.h"
#include "ui/WinApp.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace pelmora {

CDialog::CDialog(int nIDTemplate, QWidget *pParent)
    : QDialog(pParent), m_nIDTemplate(nIDTemplate) {}

CDialog::~CDialog() = default;

int CDialog::DoModal() {
    // Because Create returns early once the template is loaded, calling DoModal again reuses the
    // same controls.
    if (!Create()) {
        return -1;
    }
    QWidget *owner = AfxGetMainWnd();
    // Passing windowFlags() keeps the Qt::Dialog flags that setParent would otherwise clear. No
    // parent is set when the dialog is itself the main window.
    if (parentWidget() == nullptr && owner != nullptr && owner != this) {
        setParent(owner, windowFlags());
    }
    return exec();
}

bool CDialog::Create() {
    if (m_template != nullptr) {
        return true;
    }
    m_template = FindDialogTemplate(m_nIDTemplate);
    if (m_template == nullptr) {
        return false;
    }
    setWindowTitle(QString::fromUtf8(m_template->caption));
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_template->minimizeBox) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    setWindowFlags(flags);

    // Dialog units are derived from the dialog's font, so the fixed size scales with that font.
    const DialogUnits units(font());
    m_controls =
        CreateDialogControls(*this, *m_template, units, AfxGetApp()->LoadIcon(IDR_MAINFRAME));
    setFixedSize(units.ToPixels(m_template->cx, m_template->cy));
    for (const DialogControl &control : m_controls) {
        if (auto *button = qobject_cast<QPushButton *>(control.widget)) {
            connect(button, &QPushButton::clicked, this,
                    [this, id = control.id] { OnCommand(id); });
        }
    }
    m_systemMenu = std::make_unique<CSystemMenu>(*this, m_template->minimizeBox);

    // When OnInitDialog returns false, focus is left untouched here.
    if (OnInitDialog()) {
        for (const DialogControl &control : m_controls) {
            if (control.widget->focusPolicy() != Qt::NoFocus && !control.widget->isHidden()) {
                control.widget->setFocus();
                break;
            }
        }
    }
    return true;
}

void CDialog::EndDialog(int nResult) {
    done(nResult);
}

QWidget *CDialog::GetDlgItem(int nID) const {
    for (const DialogControl &control : m_controls) {
        if (control.id == nID) {
            return control.widget;
        }
    }
    return nullptr;
}

void CDialog::SetTimer(std::uintptr_t nIDEvent, unsigned nElapse) {
    // operator[] creates an empty slot for a new id. The QTimer and its connection are made once
    // per id, so a repeated SetTimer restarts that same timer instead of adding a second call to
    // OnTimer.
    std::unique_ptr<QTimer> &timer = m_timers[nIDEvent];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // Coarse timers may be 5 % late; the port list's debounce is to keep its 500 ms.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer.get(), &QTimer::timeout, this, [this, nIDEvent] { OnTimer(nIDEvent); });
    }
    timer->start(static_cast<int>(nElapse));
}

void CDialog::KillTimer(std::uintptr_t nIDEvent) {
    const auto found = m_timers.find(nIDEvent);
    if (found != m_timers.end()) {
        // The timer is stopped but kept, so a later SetTimer of that id reuses it. An unknown id
        // does nothing.
        found->second->stop();
    }
}

bool CDialog::OnInitDialog() {
    DoDataExchange();
    return true;
}

void CDialog::OnCommand(int nID) {
    if (nID == IDOK) {
        OnOK();
    } else if (nID == IDCANCEL) {
        OnCancel();
    }
}

void CDialog::OnSysCommand(unsigned nID, std::intptr_t) {
#ifdef _WIN32
    // Only the dialog's own commands come here; the system handles its own.
    (void)nID;
#else
    // The low four bits of the command are masked off before matching. For example, SC_CLOSE | 2
    // still closes.
    switch (nID & 0xFFF0) {
    case SC_MINIMIZE:
        showMinimized();
        break;
    case SC_CLOSE:
        OnCommand(IDCANCEL);
        break;
    default:
        break;
    }
#endif
}

void CDialog::OnTimer(std::uintptr_t) {}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

int CDialog::EnterCommand() const {
    // Both scans run in template order, so if two push buttons are default, the first one listed
    // wins.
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

void CDialog::keyPressEvent(QKeyEvent *event) {
    // The keypad modifier is cleared so that keypad Enter counts as unmodified, the same as
    // Return.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            OnCommand(IDCANCEL);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnCommand(EnterCommand());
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
    QWidget::keyPressEvent(event);
}

void CDialog::closeEvent(QCloseEvent *event) {
    // The close box sends IDCANCEL; the dialog's handler decides whether it ends.
    event->ignore();
    OnCommand(IDCANCEL);
}

void CDialog::contextMenuEvent(QContextMenuEvent *event) {
    PopupSystemMenu(event->globalPos());
}

void CDialog::PopupSystemMenu([[maybe_unused]] const QPoint &globalPos) {
#ifndef _WIN32
    // A returned 0 means the menu closed with no choice, and nothing is sent.
    const unsigned command = m_systemMenu->Popup(globalPos);
    if (command != 0) {
        OnSysCommand(command, 0);
    }
#endif
}

#ifdef _WIN32
bool CDialog::nativeEvent(const QByteArray &eventType, void *message, qintptr *result) {
    const auto *msg = static_cast<const MSG *>(message);
    // The system's own commands (SC_..., from 0xF000) are left to its default handling.
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) < 0xF000) {
        OnSysCommand(static_cast<unsigned>(msg->wParam), msg->lParam);
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(eventType, message, result);
}
#endif

} // namespace pelmora
