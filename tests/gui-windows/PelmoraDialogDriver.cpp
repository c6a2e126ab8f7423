// Drives pelmora.exe from the same Wine desktop as a person would, with the keyboard: the
// dialog's client size in dialog units (and a picture of it), the port's tooltip with the
// device's friendly name (in Unicode), the About command of the system menu, a device-change
// broadcast after a COM port is defined, and a reset on the simulated instrument's port (select
// it, Tab to Reset, Enter, Y to the first question, N to the second, Enter on the last box,
// Escape) during which the window must answer the system and refuse to close. Prints what it
// checks; the exit status is the number of failed checks (capped). With --layout it only checks
// the size, takes the picture and closes the dialog (a run at another DPI). With --silent the
// instrument never answers: the reset ends with the one box that says so. The reset's wall time
// and pelmora.exe's CPU time during it are printed (for bench/run-wine-window-bench). With
// --network the instrument is a ports file's network port (PELMORA_PORTS_FILE in the
// environment names the file): the list must hold it alone, with its URL and description as
// tooltip, and the same reset from the keyboard runs through it, the questions answered with
// Alt+Y and Alt+N; with --falls-silent the instrument answers nothing after its identity, and
// one more box after the last says so.
// With --reset it only makes the same reset from the keyboard on the instrument's port, listed
// alone, then opens "Reset history..." of the system menu and prints its table, line by line
// as the dialog shows them ("history: " before each), for the tests of the record.
//   pelmora-dialog-driver [--silent] PELMORA.EXE SIM_PORT NEW_PORT PICTURE.bmp
//   pelmora-dialog-driver --layout PELMORA.EXE PICTURE.bmp
//   pelmora-dialog-driver --network PELMORA.EXE PORT URL DESCRIPTION [--falls-silent]
//   pelmora-dialog-driver --reset PELMORA.EXE SIM_PORT
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>
#include <dbt.h>
#include <devguid.h>
#include <setupapi.h>

#include "res/resource.h"
#include "tests/support/UserTexts.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// Answers the next message box with a key (with Alt, or not); returns its text. A question's
// default button, the one that Enter would press, must be No.
std::string AnswerBox(DWORD processId, HWND owner, WORD key, bool withAlt = false) {
    HWND box = WaitForDialog(processId, "pelmora");
    if (box == nullptr) {
        Check(false, "a message box appeared");
        return {};
    }
    const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
    Check(GetWindow(box, GW_OWNER) == owner, "the box \"" + text + "\" is owned by the dialog");
    // Enter presses the focused button when it is the default push button.
    if (HWND no = GetDlgItem(box, IDNO)) {
        DWORD_PTR code = 0;
        SendMessageTimeoutA(no, WM_GETDLGCODE, 0, 0, SMTO_ABORTIFHUNG, 2000, &code);
        Check(FocusOf(box) == no && (code & DLGC_DEFPUSHBUTTON) != 0,
              "No is the default button of \"" + text + "\"");
    }
    Press(box, key, withAlt);
    WaitFor([&] { return !IsWindow(box); });
    return text;
}

// The device of class Ports that Windows would list for a USB adapter on the port, with a
// localised friendly name. Removed again by RemoveDevice.
struct FakeDevice {
    HDEVINFO set = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA info{};
};

FakeDevice AddPortDevice(const std::wstring &portName, const std::wstring &friendlyName) {
    FakeDevice device;
    device.set = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
    device.info.cbSize = sizeof device.info;
    if (device.set == INVALID_HANDLE_VALUE ||
        !SetupDiCreateDeviceInfoW(device.set, L"Ports", &GUID_DEVCLASS_PORTS, nullptr, nullptr,
                                  DICD_GENERATE_ID, &device.info) ||
        !SetupDiRegisterDeviceInfo(device.set, &device.info, 0, nullptr, nullptr, nullptr)) {
        return device;
    }
    SetupDiSetDeviceRegistryPropertyW(
        device.set, &device.info, SPDRP_FRIENDLYNAME,
        reinterpret_cast<const BYTE *>(friendlyName.c_str()),
        static_cast<DWORD>((friendlyName.size() + 1) * sizeof(wchar_t)));
    HKEY key = SetupDiCreateDevRegKeyW(device.set, &device.info, DICS_FLAG_GLOBAL, 0, DIREG_DEV,
                                       nullptr, nullptr);
    if (key != INVALID_HANDLE_VALUE) {
        RegSetValueExW(key, L"PortName", 0, REG_SZ,
                       reinterpret_cast<const BYTE *>(portName.c_str()),
                       static_cast<DWORD>((portName.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    return device;
}

void RemoveDevice(FakeDevice &device) {
    if (device.set == INVALID_HANDLE_VALUE) {
        return;
    }
    SetupDiRemoveDevice(device.set, &device.info);
    SetupDiDestroyDeviceInfoList(device.set);
    device.set = INVALID_HANDLE_VALUE;
}

std::string Utf8(const std::wstring &text) {
    std::string utf8(text.size() * 3, '\0');
    utf8.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}

// The text of a window of the program as the program set it, in UTF-8.
std::string WideTextOf(HWND window) {
    std::array<wchar_t, 1024> text{};
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
    return Utf8(text.data());
}

// The tooltip text that the dialog gave its control, read in the program's own memory (a
// tooltip's TTM_GETTEXTW takes pointers).
std::string ToolTipOf(HWND dialog, HWND control) {
    struct Search {
        HWND owner;
        HWND found = nullptr;
    } search{dialog};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto &s = *reinterpret_cast<Search *>(param);
            std::array<char, 64> className{};
            GetClassNameA(window, className.data(), className.size());
            if (GetWindow(window, GW_OWNER) == s.owner &&
                std::string(className.data()) == TOOLTIPS_CLASSA) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    DWORD processId = 0;
    GetWindowThreadProcessId(dialog, &processId);
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (search.found == nullptr || process == nullptr) {
        return {};
    }
    constexpr std::size_t kChars = 512;
    struct Remote {
        TTTOOLINFOW tool;
        wchar_t text[kChars];
    };
    auto *remote = static_cast<Remote *>(
        VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE));
    std::wstring text;
    if (remote != nullptr) {
        Remote local{};
        local.tool.cbSize = sizeof local.tool;
        local.tool.uFlags = TTF_IDISHWND;
        local.tool.hwnd = dialog;
        local.tool.uId = reinterpret_cast<UINT_PTR>(control);
        local.tool.lpszText = remote->text;
        WriteProcessMemory(process, remote, &local, sizeof local, nullptr);
        SendMessageTimeoutW(search.found, TTM_GETTEXTW, kChars,
                            reinterpret_cast<LPARAM>(&remote->tool), SMTO_ABORTIFHUNG, 2000,
                            nullptr);
        ReadProcessMemory(process, remote, &local, sizeof local, nullptr);
        local.text[kChars - 1] = L'\0';
        text = local.text;
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return Utf8(text);
}

// A picture of the window as it is on the screen, as a 24-bit BMP file.
bool SaveWindowPicture(HWND window, const std::string &path) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::vector<char> pixels(stride * static_cast<std::size_t>(height));
    const int lines = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                reinterpret_cast<BITMAPINFO *>(&header), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(&file), sizeof file);
    out.write(reinterpret_cast<const char *>(&header), sizeof header);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    return lines == height && out.good();
}

// Sends the window a message that it answers at once, again and again until `until` holds;
// the dialog must answer each within 100 ms. A ping that goes unanswered means the window
// hangs; but for the last one, which may meet the system making the message box that `until`
// waits for (slow under Wine on a loaded machine).
struct Pings {
    int sent = 0;
    int unanswered = 0;
    bool lastUnansweredAsTheBoxOpened = false;
    long long longestMs = 0; // of the answered ones
};

Pings PingUntil(HWND window, const std::function<bool()> &until) {
    Pings pings;
    const auto start = Clock::now();
    const auto end = start + kPatience;
    while (!until() && Clock::now() < end) {
        const auto sent = Clock::now();
        DWORD_PTR result = 0;
        const bool answered =
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 100, &result) != 0;
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
        ++pings.sent;
        pings.unanswered += answered ? 0 : 1;
        if (!answered) {
            std::printf(
                "unanswered: the message sent %lld ms into the pings (error %lu)\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(sent - start).count()),
                GetLastError());
        }
        if (answered) {
            pings.longestMs = std::max<long long>(pings.longestMs, took);
        }
        pings.lastUnansweredAsTheBoxOpened = !answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pings.lastUnansweredAsTheBoxOpened = pings.lastUnansweredAsTheBoxOpened && until();
    pings.unanswered -= pings.lastUnansweredAsTheBoxOpened ? 1 : 0;
    return pings;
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

// User and kernel time that the process has used so far.
std::chrono::milliseconds CpuOf(HANDLE process) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    GetProcessTimes(process, &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME &t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return std::chrono::milliseconds((ticks(kernel) + ticks(user)) / 10000);
}

// The items of the port list, each printed.
std::vector<std::string> ListedPorts(HWND combo) {
    std::vector<std::string> items;
    const auto count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::array<wchar_t, 64> item{};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(item.data()));
        items.push_back(Utf8(item.data()));
        std::printf("listed: %s\n", items.back().c_str());
    }
    return items;
}

// Starts the program with this environment (PELMORA_PORTS_FILE included).
bool Start(const char *exe, PROCESS_INFORMATION &process) {
    std::string commandLine = std::string("\"") + exe + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(exe, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "cannot start %s: error %lu\n", exe, GetLastError());
        return false;
    }
    return true;
}

// The reset on the selected port, as a person makes it: Tab to Reset, Enter, Y to the first
// question, N to the second (or Alt+Y and Alt+N), Enter on the last box. Until the first
// question the procedure talks to the slow instrument: the window must answer the system
// meanwhile, and neither the close command nor Escape may end it.
void ResetFromTheKeyboard(HWND dialog, const PROCESS_INFORMATION &process, bool silent,
                          bool withAlt = false, bool fallsSilent = false) {
    const DWORD pid = process.dwProcessId;
    Press(dialog, VK_TAB);
    Press(dialog, VK_TAB);
    Check(FocusOf(dialog) == GetDlgItem(dialog, IDC_RESET), "two Tabs reach Reset");
    const auto resetStarted = Clock::now();
    const auto cpuBefore = CpuOf(process.hProcess);
    Press(dialog, VK_RETURN);
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    const bool disabled = !IsWindowEnabled(dialog);
    const Pings pings = PingUntil(dialog, [&] { return FindDialog(pid, "pelmora") != nullptr; });
    std::printf("during the reset the window answered %d of %d messages (%s), the slowest in "
                "%lld ms\n",
                pings.sent - pings.unanswered - (pings.lastUnansweredAsTheBoxOpened ? 1 : 0),
                pings.sent,
                pings.lastUnansweredAsTheBoxOpened ? "the last as the first box opened" : "all",
                pings.longestMs);
    Check(pings.sent >= 3 && pings.unanswered == 0,
          "the window answers within 100 ms while the reset runs");
    Check(disabled, "the dialog is disabled while the reset runs");
    if (silent) {
        Check(AnswerBox(pid, dialog, VK_RETURN) == msg::kNotFound,
              "the box says that no instrument answered");
    } else {
        const std::string alt = withAlt ? "Alt+" : "";
        Check(AnswerBox(pid, dialog, 'Y', withAlt) == msg::kEraseSavedQuestion,
              alt + "Y answers the first question");
        Check(AnswerBox(pid, dialog, 'N', withAlt) == msg::kResetCalibrationQuestion,
              alt + "N answers the second question");
        Check(AnswerBox(pid, dialog, VK_RETURN) == msg::kSuccess, "the last box says it is done");
        if (fallsSilent) {
            Check(AnswerBox(pid, dialog, VK_RETURN) == msg::kNoAnswerAfterIdentity,
                  "one more box says that the instrument did not answer after its identity");
        }
    }
    std::printf("the reset took %lld ms, and %lld ms of pelmora.exe's CPU\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           Clock::now() - resetStarted)
                                           .count()),
                static_cast<long long>((CpuOf(process.hProcess) - cpuBefore).count()));
}

// Escape ends the program, with exit code 0.
void EndWithEscape(HWND dialog, PROCESS_INFORMATION &process) {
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
}

// The dialog lists "<Auto>" and PORT alone, and Down selects PORT: its combo box. Otherwise the
// program is ended, so that nothing is sent anywhere but to PORT, and the result is null.
HWND SelectOnlyPort(HWND dialog, PROCESS_INFORMATION &process, const std::string &port,
                    const std::string &what) {
    Check(dialog != nullptr, "the dialog \"Instrument Reset\" is shown");
    HWND combo = GetDlgItem(dialog, IDC_PORT_COMBO);
    const bool listed = ListedPorts(combo) == std::vector<std::string>{"<Auto>", port};
    Check(listed, "the list holds \"<Auto>\" and " + what + " only");
    if (listed) {
        Press(combo, VK_DOWN);
        Check(TextOf(combo) == port, "Down selects " + port);
    }
    if (!listed || TextOf(combo) != port) {
        TerminateProcess(process.hProcess, 1);
        return nullptr;
    }
    return combo;
}

// The instrument behind a server, as the ports file's PORT: listed alone with the entry's URL
// and description, then reset from the keyboard.
int DriveNetworkPort(const char *exe, const std::string &port, const std::string &url,
                     const std::string &description, bool fallsSilent) {
    KeepOnlyPort({});
    PROCESS_INFORMATION process{};
    if (!Start(exe, process)) {
        return 2;
    }
    HWND dialog = WaitForDialog(process.dwProcessId, msg::kMainCaption);
    HWND combo = SelectOnlyPort(dialog, process, port, "the ports file's " + port);
    if (combo == nullptr) {
        return 1;
    }
    const std::string tip = ToolTipOf(dialog, combo);
    std::printf("tooltip: %s\n", tip.c_str());
    Check(tip == url + " \u2014 " + description, "the tooltip shows the URL and the description");
    ResetFromTheKeyboard(dialog, process, false, true, fallsSilent);
    EndWithEscape(dialog, process);
    return g_failures > 100 ? 100 : g_failures;
}

// The system menu's "Reset history...", by the command it sends (as About above): a read-only
// table whose lines are printed, Tab reaches Close, Escape closes it.
void ShowHistory(HWND dialog, DWORD pid) {
    PostMessageA(dialog, WM_SYSCOMMAND, IDM_RESET_HISTORY, 0);
    HWND history = WaitForDialog(pid, "Reset history");
    Check(history != nullptr, "the system menu's \"Reset history...\" opens its dialog");
    if (history == nullptr) {
        return;
    }
    Check(GetWindow(history, GW_OWNER) == dialog && !IsWindowEnabled(dialog),
          "the history is owned by the dialog, which waits for it");
    HWND table = GetDlgItem(history, IDC_HISTORY_TEXT);
    Check((GetWindowLongA(table, GWL_STYLE) & ES_READONLY) != 0, "the table is read-only");
    // An edit control breaks lines at "\r\n" only (Wine also at "\n", Windows does not).
    const std::string text = WideTextOf(table);
    bool crlf = true;
    std::size_t from = 0;
    for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        crlf = crlf && at > 0 && text[at - 1] == '\r';
        std::printf("history: %s\n", text.substr(from, at - from - (crlf ? 1 : 0)).c_str());
        from = at + 1;
    }
    Check(crlf && from == text.size(), "the table's lines end in \"\\r\\n\"");
    std::fflush(stdout);
    Check(FocusOf(history) == table, "the table has the focus");
    Press(history, VK_TAB);
    Check(FocusOf(history) == GetDlgItem(history, IDOK), "Tab reaches Close");
    Press(history, VK_ESCAPE);
    WaitFor([&] { return !IsWindow(history); });
    Check(!IsWindow(history) && IsWindowEnabled(dialog), "Escape closes the history");
}

// The instrument's port listed alone, selected and reset from the keyboard.
int DriveResetOnly(const char *exe, const std::string &simPort) {
    KeepOnlyPort(simPort);
    PROCESS_INFORMATION process{};
    if (!Start(exe, process)) {
        return 2;
    }
    HWND dialog = WaitForDialog(process.dwProcessId, msg::kMainCaption);
    if (SelectOnlyPort(dialog, process, simPort, simPort) == nullptr) {
        return 1;
    }
    ResetFromTheKeyboard(dialog, process, false);
    ShowHistory(dialog, process.dwProcessId);
    EndWithEscape(dialog, process);
    return g_failures > 100 ? 100 : g_failures;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc == 4 && std::string(argv[1]) == "--reset") {
        return DriveResetOnly(argv[2], std::string("COM") + argv[3]);
    }
    if ((argc == 6 || argc == 7) && std::string(argv[1]) == "--network") {
        return DriveNetworkPort(argv[2], std::string("COM") + argv[3], argv[4], argv[5],
                                argc == 7 && std::string(argv[6]) == "--falls-silent");
    }
    const bool silent = argc == 6 && std::string(argv[1]) == "--silent";
    if (silent) {
        --argc;
        ++argv;
    }
    const bool layoutOnly = argc == 4 && std::string(argv[1]) == "--layout";
    if (argc != 5 && !layoutOnly) {
        std::fprintf(stderr, "usage: pelmora-dialog-driver [--silent] PELMORA.EXE SIM_PORT "
                             "NEW_PORT PICTURE.bmp\n       pelmora-dialog-driver --layout "
                             "PELMORA.EXE PICTURE.bmp\n       pelmora-dialog-driver --reset "
                             "PELMORA.EXE SIM_PORT\n");
        return 2;
    }
    const char *exe = layoutOnly ? argv[2] : argv[1];
    const std::string picture = layoutOnly ? argv[3] : argv[4];
    const std::string simPort = layoutOnly ? std::string() : std::string("COM") + argv[2];
    const std::string newPort = layoutOnly ? std::string() : std::string("COM") + argv[3];
    // Sizes in the pixels of the screen, as pelmora.exe (aware of the DPI) sees them.
    SetProcessDPIAware();

    FakeDevice device;
    if (!layoutOnly) {
        KeepOnlyPort(simPort);
        device = AddPortDevice(std::wstring(simPort.begin(), simPort.end()),
                               L"P\u00e9riph\u00e9rique s\u00e9rie USB (" +
                                   std::wstring(simPort.begin(), simPort.end()) + L")");
    }
    PROCESS_INFORMATION process{};
    if (!Start(exe, process)) {
        RemoveDevice(device);
        return 2;
    }
    const DWORD pid = process.dwProcessId;

    HWND dialog = WaitForDialog(pid, msg::kMainCaption);
    Check(dialog != nullptr, "the dialog \"Instrument Reset\" is shown");
    if (dialog == nullptr) {
        TerminateProcess(process.hProcess, 1);
        RemoveDevice(device);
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
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    std::printf("client area %ldx%ld pixels at %d dpi, 179x194 dialog units are %ldx%ld\n",
                client.right, client.bottom, dpi, expected.cx, expected.cy);
    Check(client.right == expected.cx && client.bottom == expected.cy,
          "the client area is 179 x 194 dialog units of the dialog font");
    // Once the dialog has painted itself.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Check(SaveWindowPicture(dialog, picture), "a picture of the dialog is saved");
    if (layoutOnly) {
        EndWithEscape(dialog, process);
        return g_failures;
    }
    Check((GetWindowLongA(dialog, GWL_STYLE) & WS_MAXIMIZEBOX) == 0 &&
              (GetWindowLongA(dialog, GWL_STYLE) & WS_MINIMIZEBOX) != 0,
          "a minimise box and no maximise box");
    RECT workArea{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    Check(CentredOn(dialog, workArea), "the dialog is centred on the work area");
    Check(TextOf(combo) == "<Auto>", "\"<Auto>\" is selected at start");
    Check(FocusOf(dialog) == combo, "the port list has the focus");
    const auto ports = ListedPorts(combo).size();
    Check(ports == 2, "the list holds \"<Auto>\" and the simulated instrument's port only");
    if (ports != 2) {
        // Another port of this machine could be a real one: nothing is sent anywhere.
        TerminateProcess(process.hProcess, 1);
        RemoveDevice(device);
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
        RemoveDevice(device);
        return 1;
    }
    // The tooltip's dash and the device's localised friendly name, as the program wrote them.
    const std::string tip = ToolTipOf(dialog, combo);
    std::printf("tooltip: %s\n", tip.c_str());
    Check(tip == "\\\\.\\" + simPort + " \u2014 P\u00e9riph\u00e9rique s\u00e9rie USB (" + simPort +
                     ")",
          "the tooltip shows the dash and the friendly name in Unicode");
    Check(WideTextOf(dialog) == "Instrument Reset", "the caption reads back in Unicode");
    ResetFromTheKeyboard(dialog, process, silent);
    EndWithEscape(dialog, process);
    RemoveDevice(device);
    return g_failures > 100 ? 100 : g_failures;
}
