// The application object's members on Win32: message boxes, the wait cursor, icons, strings
// and names.
#include "framework/WinApp.h"

#include "framework/MessageBoxStyle.h"
#include "framework/win32/WideText.h"
#include "framework/win32/WinApi.h"

#include <array>
#include <string_view>

namespace pelmora {

namespace {

// The cursor in force when the busy spell began.
::HCURSOR g_cursorBeforeWait = nullptr;

} // namespace

int CWinApp::DoMessageBox(const std::string &prompt, unsigned nType, unsigned) {
    ::HWND owner = m_pMainWnd != nullptr ? ToWin(m_pMainWnd->GetSafeHwnd()) : nullptr;
    return MessageBoxW(owner, WideFromUtf8(prompt).c_str(), WideFromUtf8(m_pszAppName).c_str(),
                       MessageBoxStyle(nType));
}

void CWinApp::ShowWaitCursor(bool bWait) {
    if (bWait) {
        g_cursorBeforeWait = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    } else {
        SetCursor(g_cursorBeforeWait);
    }
}

HICON CWinApp::LoadIcon(unsigned nIDResource) const {
    return FromWin(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(nIDResource)));
}

void AfxWinInit(CWinApp &app) {
    std::array<wchar_t, MAX_PATH> path{};
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), path.size());
    std::wstring_view name(path.data(), length);
    if (const auto slash = name.find_last_of(L"\\/"); slash != std::wstring_view::npos) {
        name.remove_prefix(slash + 1);
    }
    if (const auto dot = name.rfind(L'.'); dot != std::wstring_view::npos) {
        name = name.substr(0, dot);
    }
    app.m_pszExeName = Utf8FromWide(name);
    // The string table holds no application title, so the application is named after its file.
    app.m_pszAppName = app.m_pszExeName;
}

void InitCommonControls() {
    ::InitCommonControls();
}

std::string AfxLoadString(unsigned nID) {
    std::array<wchar_t, 256> text{};
    const int length = LoadStringW(GetModuleHandleW(nullptr), nID, text.data(), text.size());
    return Utf8FromWide({text.data(), static_cast<std::size_t>(length > 0 ? length : 0)});
}

} // namespace pelmora
