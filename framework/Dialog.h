#pragma once

#include "framework/Defs.h"
#include "framework/Menu.h"
#include "framework/Wnd.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace pelmora {

class CDialog;
class DialogJob;
// The toolkit's part of a dialog: its window, controls and timers.
class DialogWindow;

// One data exchange: the dialog, and whether data goes from the controls to the members.
struct CDataExchange {
    CDialog *m_pDlgWnd;
    bool m_bSaveAndValidate;
};

// A dialog made from one of the templates of res/: a modal run that ends with a command id, the
// dialog keyboard (Tab in template order, Escape sends IDCANCEL, Enter sends the id of the
// focused push button, else that of the default push button, else IDOK), window timers by id,
// the system menu, and the device-change notice that the system sends to every top-level window.
// The virtual handlers are the dialog's message map.
class CDialog : public CWnd {
public:
    explicit CDialog(unsigned nIDTemplate, CWnd *pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the window and runs it until EndDialog; its window is gone when this returns.
    // The result is the end code, or -1 when the template is missing or the window could not
    // be made. Without a parent the dialog is owned by the application's main window.
    int DoModal();
    // Creates the window without running it, for a host that runs the toolkit's loop itself;
    // false when the template is missing. OnInitDialog has run when this returns.
    bool Create();
    void EndDialog(int nResult);

    // The control with that id, or nullptr; the wrapper lives as long as the window.
    CWnd *GetDlgItem(int nID);
    // The window's system menu, or nullptr.
    CMenu *GetSystemMenu(bool bRevert);
    void SetIcon(HICON hIcon, bool bBigIcon);
    bool IsIconic() const;
    // Runs DoDataExchange in one direction.
    bool UpdateData(bool bSaveAndValidate = true);

    // Starts timer nIDEvent, replacing a running one of that id: OnTimer(nIDEvent) then comes
    // every nElapse ms until KillTimer. Harmless to kill a timer that is not running.
    void SetTimer(std::uintptr_t nIDEvent, unsigned nElapse);
    void KillTimer(std::uintptr_t nIDEvent);

    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange *pDX);
    // A command: BN_CLICKED from a push button or the keyboard (IDOK and IDCANCEL end the
    // dialog), or a control's notice such as CBN_SELCHANGE.
    virtual void OnCommand(unsigned nID, unsigned nCode);
    // A command of the system menu; the default handling minimises, closes (as IDCANCEL) and
    // so on.
    virtual void OnSysCommand(unsigned nID, std::intptr_t lParam);
    virtual void OnTimer(std::uintptr_t nIDEvent);
    // Devices came or went; the result is that of the default handling.
    virtual bool OnDeviceChange(unsigned nEventType, std::uintptr_t dwData);
    virtual void OnOK();
    virtual void OnCancel();

    // Runs job on a thread of its own and returns when it has ended, with what it threw.
    // Meanwhile the dialog's thread goes on with its messages (painting, timers, device
    // changes, the system's checks that the window answers), and the dialog takes no input and
    // cannot be closed (close box, system menu, Alt+F4, Escape). The job reaches the window
    // only through CallWindowThread. One job at a time.
    void RunJob(const std::function<void()> &job);
    // From the job: runs call on the dialog's thread and returns once it has returned, with
    // what it threw. Without a job, or on the dialog's thread, it runs at once.
    void CallWindowThread(const std::function<void()> &call);
    // Whether a job runs: the toolkit then drops the commands that would use or end the dialog.
    bool JobRunning() const { return m_job != nullptr; }
    // The toolkit calls this on the dialog's thread when woken for the job.
    void RunPendingJobCall();
    // The toolkit calls this when the system destroyed the dialog's window without the program
    // asking: the dialog ends as the close box would end it, after a running job has ended.
    void WindowLost();

    // Keeps a control member bound by DDX_Control, to be let go with the window.
    void BindControl(CWnd &control);
    DialogWindow *Window() const { return m_window.get(); }

private:
    // The window that owns the dialog's: its parent's, else the application's main window's,
    // never the dialog's own; nullptr for none.
    HWND OwnerWindow();
    // What the destructor does on every toolkit: lets go of the bound controls without
    // touching them, then of the window.
    void TearDown();
    // Destroys the toolkit's window, if there is one.
    void DestroyWindow();
    // Lets go of the window and of every wrapper of its controls.
    void ForgetWindow();
    // The toolkit's part of a job: blocks or lets through the dialog's input (keeping the
    // focus), wakes the dialog's thread for RunPendingJobCall from any thread, and runs the
    // dialog thread's messages until the job has finished.
    void EnableJobInput(bool bEnable);
    void WakeForJobCall();
    void RunMessagesUntilJobEnds();

    unsigned m_nIDTemplate;
    CWnd *m_pParentWnd;
    std::unique_ptr<DialogWindow> m_window;
    std::map<int, std::unique_ptr<CWnd>> m_items;
    std::unique_ptr<CMenu> m_systemMenu;
    std::vector<CWnd *> m_boundControls;
    DialogJob *m_job = nullptr;
    // The window was lost while the job ran: the job's end closes the dialog.
    bool m_bCloseAfterJob = false;

    friend class DialogWindow;
};

// Binds a control member to the dialog's control with that id, on the first exchange.
void DDX_Control(CDataExchange *pDX, int nIDC, CWnd &rControl);

} // namespace pelmora
