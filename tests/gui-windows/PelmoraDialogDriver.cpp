// Drives pelmora.exe from the same Wine desktop as a person would, with the keyboard: the
// dialog's client size in dialog units, the About command of the system menu, a device-change
// broadcast after a COM port is defined, and a reset on the simulated instrument's port (select
// it, Tab to Reset, Enter, Y to the first question, N to the second, Enter on the last box,
// Escape). Prints what it checks; the exit status is the number of failed checks (capped).
//   pelmora-dialog-driver PELMORA.EXE SIM_PORT NEW_PORT
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <dbt.h>

#include "res/resource.h"
#include "tests/support/UserTexts.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace msg = pelmora::test::user_texts;
using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);

int g_failures = 0;

void Check(bool condition, const std::string &what) {
    std::printf("%s: %s\n", condition ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!condition) {
        ++g_failures;
    }
}

bool WaitFor(const std::function<bool()> &condition) {
    const auto end = Clock::now() + kPatience;
    while (Clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

std::string TextOf(HWND window) {
    std::array<char, 1024> text{};
    SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
    return text.data();
}

// A visible dialog-class window of the process with that caption.
HWND FindDialog(DWORD processId, const std::string &caption) {
    struct Search {
        DWORD processId;
        std::string caption;
        HWND found = nullptr;
    } search{processId, caption};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto &s = *reinterpret_cast<Search *>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            std::array<char, 64> className{};
            GetClassNameA(window, className.data(), className.size());
            if (owner == s.processId && IsWindowVisible(window) &&
                std::string(className.data()) == "#32770" && TextOf(window) == s.caption) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForDialog(DWORD processId, const std::string &caption) {
    HWND found = nullptr;
    WaitFor([&] { return (found = FindDialog(processId, caption)) != nullptr; });
    return found;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

// One key pressed and let go, delivered as the keyboard delivers it: to the window that has the
// focus in the thread of the given window, through its message loop (which translates it into
// characters and lets the dialog manager see it). Wine's SendInput does not reach the windows of
// another process on its virtual desktop.
void Press(HWND window, WORD key, bool withAlt = false) {
    HWND focus = FocusOf(window);
    HWND target = focus != nullptr ? focus : window;
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
    const LPARAM alt = withAlt ? LPARAM{1} << 29 : 0;
    PostMessageA(target, withAlt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1 | scan | alt);
    PostMessageA(target, withAlt ? WM_SYSKEYUP : WM_KEYUP, key,
                 1 | scan | alt | (LPARAM{1} << 30) | (LPARAM{1} << 31));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// The client size of 179 x 194 dialog units in the pixels of the dialog font ("MS Shell Dlg",
// 8 points): measured on a dialog of this program's own with that font.
SIZE ExpectedClientSize() {
    struct alignas(4) Template {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title, pointSize;
        wchar_t font[13];
    } memory{};
    memory.dialog.style = WS_POPUP | DS_SETFONT;
    memory.pointSize = 8;
    const wchar_t font[] = L"MS Shell Dlg";
    std::copy(std::begin(font), std::end(font), memory.font);
    HWND probe = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), &memory.dialog, nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    RECT rect{0, 0, 179, 194};
    MapDialogRect(probe, &rect);
    DestroyWindow(probe);
    return {rect.right, rect.bottom};
}

// Answers the next message box with a key; returns its text.
std::string AnswerBox(DWORD processId, HWND owner, WORD key) {
    HWND box = WaitForDialog(processId, "pelmora");
    if (box == nullptr) {
        Check(false, "a message box appeared");
        return {};
    }
    const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
    Check(GetWindow(box, GW_OWNER) == owner, "the box \"" + text + "\" is owned by the dialog");
    Press(box, key);
    WaitFor([&] { return !IsWindow(box); });
    return text;
}

// Takes every COM port of the prefix but the simulated instrument's away: Wine also names this
// machine's own serial devices, and nothing may be sent to them.
void KeepOnlyPort(const std::string &simPort) {
    for (int n = 1; n <= 255; ++n) {
        const std::string name = "COM" + std::to_string(n);
        std::array<char, 260> target{};
        if (name == simPort || QueryDosDeviceA(name.c_str(), target.data(), 255) == 0) {
            continue;
        }
        DefineDosDeviceA(DDD_REMOVE_DEFINITION, name.c_str(), nullptr);
        std::printf("%s (%s) taken away\n", name.c_str(), target.data());
    }
}

// Whether the window's centre is that of the area, give or take the rounding of a halving.
bool CentredOn(HWND window, const RECT &area) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const auto closeTo = [](LONG a, LONG b) { return a - b <= 1 && b - a <= 1; };
    return closeTo(rect.left + rect.right, area.left + area.right) &&
           closeTo(rect.top + rect.bottom, area.top + area.bottom);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pelmora-dialog-driver PELMORA.EXE SIM_PORT NEW_PORT\n");
        return 2;
    }
    const std::string simPort = std::string("COM") + argv[2];
    const std::string newPort = std::string("COM") + argv[3];

    KeepOnlyPort(simPort);
    std::string commandLine = std::string("\"") + argv[1] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "cannot start %s: error %lu\n", argv[1], GetLastError());
        return 2;
    }
    const DWORD pid = process.dwProcessId;

    HWND dialog = WaitForDialog(pid, msg::kMainCaption);
    Check(dialog != nullptr, "the dialog \"Instrument Reset\" is shown");
    if (dialog == nullptr) {
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    HWND combo = GetDlgItem(dialog, IDC_PORT_COMBO);
    std::vector<std::string> texts;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child != combo) {
            texts.push_back(TextOf(child));
        }
    }
    Check(texts == std::vector<std::string>(std::begin(msg::kMainTexts), std::end(msg::kMainTexts)),
          "the texts of the controls, word for word in template order");

    RECT client{};
    GetClientRect(dialog, &client);
    const SIZE expected = ExpectedClientSize();
    std::printf("client area %ldx%ld, 179x194 dialog units are %ldx%ld\n", client.right,
                client.bottom, expected.cx, expected.cy);
    Check(client.right == expected.cx && client.bottom == expected.cy,
          "the client area is 179 x 194 dialog units of the dialog font");
    Check((GetWindowLongA(dialog, GWL_STYLE) & WS_MAXIMIZEBOX) == 0 &&
              (GetWindowLongA(dialog, GWL_STYLE) & WS_MINIMIZEBOX) != 0,
          "a minimise box and no maximise box");
    RECT workArea{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    Check(CentredOn(dialog, workArea), "the dialog is centred on the work area");
    Check(TextOf(combo) == "<Auto>", "\"<Auto>\" is selected at start");
    Check(FocusOf(dialog) == combo, "the port list has the focus");
    const auto ports = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < ports; ++i) {
        std::array<wchar_t, 64> item{};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(item.data()));
        std::printf("listed: %ls\n", item.data());
    }
    Check(ports == 2, "the list holds \"<Auto>\" and the simulated instrument's port only");
    if (ports != 2) {
        // Another port of this machine could be a real one: nothing is sent anywhere.
        TerminateProcess(process.hProcess, 1);
        return 1;
    }

    // The About entry of the system menu, by the command it sends. Wine here lets no other
    // process read the menu, nor reach its loop with keys, so the menu itself is the Linux
    // dialog's tests' to check.
    PostMessageA(dialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = WaitForDialog(pid, "About Pelmora");
    Check(about != nullptr, "the system menu's About entry opens the About box");
    if (about != nullptr) {
        Check(GetWindow(about, GW_OWNER) == dialog && !IsWindowEnabled(dialog),
              "the About box is owned by the dialog, which waits for it");
        RECT dialogRect{};
        GetWindowRect(dialog, &dialogRect);
        Check(CentredOn(about, dialogRect), "the About box is centred over the dialog");
        Press(about, VK_ESCAPE);
        WaitFor([&] { return !IsWindow(about); });
        Check(IsWindowEnabled(dialog), "Escape closes the About box");
    }

    // A port arrives: defined, then announced to every top-level window as Windows does.
    Check(DefineDosDeviceA(DDD_RAW_TARGET_PATH, newPort.c_str(), "\\Device\\Null") != FALSE,
          newPort + " is defined");
    const auto announced = Clock::now();
    SendMessageTimeoutA(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0, SMTO_ABORTIFHUNG,
                        2000, nullptr);
    Check(WaitFor([&] { return TextOf(combo) == newPort; }), "the new port is selected");
    const auto delay =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - announced).count();
    std::printf("list rebuilt %lld ms after the broadcast\n", static_cast<long long>(delay));
    Check(delay >= 400, "the list is rebuilt after the delay, not at once");
    Check(SendMessageA(combo, CB_GETCOUNT, 0, 0) == 3, "the list holds the new port too");
    DefineDosDeviceA(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE,
                     newPort.c_str(), "\\Device\\Null");

    // The reset, from the keyboard.
    Press(combo, VK_UP);
    Check(TextOf(combo) == simPort, "Up selects the simulated instrument's port");
    if (TextOf(combo) != simPort) {
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    Press(dialog, VK_TAB);
    Press(dialog, VK_TAB);
    Check(FocusOf(dialog) == GetDlgItem(dialog, IDC_RESET), "two Tabs reach Reset");
    Press(dialog, VK_RETURN);
    Check(AnswerBox(pid, dialog, 'Y') == msg::kEraseSavedQuestion, "Y answers the first question");
    Check(AnswerBox(pid, dialog, 'N') == msg::kResetCalibrationQuestion,
          "N answers the second question");
    Check(AnswerBox(pid, dialog, VK_RETURN) == msg::kSuccess, "the last box says it is done");
    Press(dialog, VK_ESCAPE);

    const bool ended = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    Check(ended && exitCode == 0, "Escape ends the program with exit code 0");
    if (!ended) {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return g_failures > 100 ? 100 : g_failures;
}
