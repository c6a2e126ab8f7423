// Window texts (UTF-8 here, UTF-16 to the system) and messages on Win32 windows.
#include "framework/Wnd.h"

#include "framework/win32/WideText.h"
#include "framework/win32/WinApi.h"

namespace pelmora {

namespace {

// The program's texts end their lines with "\n"; a multi-line edit control of Windows breaks
// lines only at "\r\n" (a lone "\n" shows as nothing, the table as one long line).
std::string WithWindowsLineEnds(const std::string &text) {
    std::string windows;
    windows.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            windows += '\r';
        }
        windows += text[i];
    }
    return windows;
}

std::string WithProgramLineEnds(std::string text) {
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

} // namespace

void CWnd::SetWindowText(const std::string &text) {
    ::SetWindowTextW(ToWin(m_hWnd), WideFromUtf8(WithWindowsLineEnds(text)).c_str());
}

std::string CWnd::GetWindowText() const {
    const int length = GetWindowTextLengthW(ToWin(m_hWnd));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(ToWin(m_hWnd), text.data(), length + 1)));
    return WithProgramLineEnds(Utf8FromWide(text));
}

bool CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(ToWin(m_hWnd)) != FALSE;
}

std::intptr_t CWnd::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return ::SendMessageW(ToWin(m_hWnd), message, wParam, lParam);
}

} // namespace pelmora
