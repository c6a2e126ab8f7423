// Window texts and messages on Win32 windows.
#include "framework/Wnd.h"

#include "framework/win32/WinApi.h"

namespace pelmora {

void CWnd::SetWindowText(const std::string &text) {
    ::SetWindowTextA(ToWin(m_hWnd), text.c_str());
}

std::string CWnd::GetWindowText() const {
    const int length = GetWindowTextLengthA(ToWin(m_hWnd));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextA(ToWin(m_hWnd), text.data(), length + 1)));
    return text;
}

bool CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(ToWin(m_hWnd)) != FALSE;
}

std::intptr_t CWnd::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return ::SendMessageA(ToWin(m_hWnd), message, wParam, lParam);
}

} // namespace pelmora
