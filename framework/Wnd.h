#pragma once

#include <cstdint>
#include <string>

namespace pelmora {

// The toolkit's window behind a CWnd: a Win32 window handle, or a Qt widget. Only the files of
// the toolkit look inside.
struct NativeWindow;
using HWND = NativeWindow *;
// The toolkit's icon: a shared handle that nobody destroys.
struct NativeIcon;
using HICON = NativeIcon *;

// A window or control, by its handle. The wrapper does not own the window.
class CWnd {
public:
    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}
    virtual ~CWnd() = default;
    CWnd(const CWnd &) = delete;
    CWnd &operator=(const CWnd &) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    void Attach(HWND hWnd) { m_hWnd = hWnd; }

    // The caption of a window, the text of a control.
    void SetWindowText(const std::string &text);
    std::string GetWindowText() const;
    bool IsWindowVisible() const;
    // Sends a message to the window; on toolkits other than Win32 only the messages that the
    // program sends are understood, the rest return 0.
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam = 0,
                              std::intptr_t lParam = 0);

protected:
    HWND m_hWnd = nullptr;
};

} // namespace pelmora
