// Window texts (UTF-8 here, UTF-16 to the system) and messages on Win32 windows.
#include "framework/Wnd.h"

#include "framework/win32/WideText.h"
#include "framework/win32/WinApi.h"

namespace pelmora {

void CWnd::SetWindowText(const std::string &text) {
    ::SetWindowTextW(ToWin(m_hWnd), WideFromUtf8(text).c_str());
}

std::string CWnd::GetWindowText() const {
    const int length = GetWindowTextLengthW(ToWin(m_hWnd));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(ToWin(m_hWnd), text.data(), length + 1)));
    return Utf8FromWide(text);
}

bool CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(ToWin(m_hWnd)) != FALSE;
}

std::intptr_t CWnd::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return ::SendMessageW(ToWin(m_hWnd), message, wParam, lParam);
}

} // namespace pelmora
