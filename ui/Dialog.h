#pragma once

#include "ui/DialogControls.h"

#include <QDialog>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace pelmora {

class CSystemMenu;
struct DialogTemplate;

// A dialog made from one of the templates of res/, after the Windows framework's CDialog: a
// modal run that ends with a command id, the dialog keyboard (Tab in template order, Escape
// sends IDCANCEL, Enter sends the id of the focused push button, else that of the default push
// button, else IDOK), window timers by id, and a system menu whose commands reach OnSysCommand.
class CDialog : public QDialog {
    Q_OBJECT

public:
    explicit CDialog(int nIDTemplate, QWidget *pParent = nullptr);
    ~CDialog() override;

    // Creates the window and runs it until EndDialog; returns the end code, or -1 when the
    // template is missing. Without a parent the dialog is owned by the main window.
    int DoModal();
    // Creates the controls and runs OnInitDialog, once; false when the template is missing.
    bool Create();
    void EndDialog(int nResult);

    // The control with that id, or nullptr.
    QWidget *GetDlgItem(int nID) const;
    // The system menu, or nullptr before the window is created.
    CSystemMenu *GetSystemMenu() const { return m_systemMenu.get(); }

    // Starts timer nIDEvent, replacing a running one of that id: OnTimer(nIDEvent) then comes
    // every nElapse ms until KillTimer. Harmless to kill a timer that is not running.
    void SetTimer(std::uintptr_t nIDEvent, unsigned nElapse);
    void KillTimer(std::uintptr_t nIDEvent);

    virtual bool OnInitDialog();
    // Binds control members to their controls.
    virtual void DoDataExchange() {}
    // A command from a push button or the keyboard; IDOK and IDCANCEL end the dialog.
    virtual void OnCommand(int nID);
    // A command from the system menu: Minimize, Close (which sends IDCANCEL), or the dialog's own.
    virtual void OnSysCommand(unsigned nID, std::intptr_t lParam);
    virtual void OnTimer(std::uintptr_t nIDEvent);
    virtual void OnOK();
    virtual void OnCancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
#ifdef _WIN32
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
#endif

private:
    // The command that Enter sends.
    int EnterCommand() const;
    void PopupSystemMenu(const QPoint &globalPos);

    int m_nIDTemplate;
    const DialogTemplate *m_template = nullptr;
    std::vector<DialogControl> m_controls;
    std::map<std::uintptr_t, std::unique_ptr<QTimer>> m_timers;
    std::unique_ptr<CSystemMenu> m_systemMenu;
};

// Binds a control member to the dialog's control with that id.
template <class Control> void DDX_Control(const CDialog &dialog, int nIDC, Control *&control) {
    if (control == nullptr) {
        control = qobject_cast<Control *>(dialog.GetDlgItem(nIDC));
    }
}

} // namespace pelmora
