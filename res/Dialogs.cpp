// The dialog templates of the program.
#include "res/DialogTemplate.h"
#include "res/resource.h"

#include "generated/Version.h"

#include <array>

namespace pelmora {

namespace {

using enum ControlKind;

constexpr std::array kMainDialogControls = {
    ControlTemplate{-1, StaticCenter, "Instrument Reset", 7, 7, 165, 10, true, false},
    ControlTemplate{-1, StaticLeft,
                    "This program sends a *RST command to the instrument to reset it to factory "
                    "defauts.",
                    7, 25, 165, 20, true, false},
    ControlTemplate{-1, StaticLeft,
                    "After the reset, make sure any limits are re-adjusted as needed for your "
                    "application.",
                    7, 49, 165, 29, true, false},
    ControlTemplate{-1, StaticLeft,
                    "Select the port your instrument is connected to and click Reset.", 7, 79, 165,
                    21, true, false},
    ControlTemplate{IDC_PORT_COMBO, DropDownList, "", 56, 106, 67, 72, true, true},
    ControlTemplate{2 /* IDCANCEL */, PushButton, "Close", 43, 170, 93, 16, true, true},
    ControlTemplate{IDC_RESET, PushButton, "Reset", 43, 133, 93, 28, true, true},
    ControlTemplate{IDC_FORCE, PushButton, "&Z - Force", 7, 157, 15, 13, false, true},
};

constexpr std::array kAboutBoxControls = {
    ControlTemplate{-1, Icon, "", 11, 17, 20, 20, true, false},
    ControlTemplate{-1, StaticLeft, "Pelmora - RESET", 40, 10, 119, 8, true, false},
    ControlTemplate{-1, StaticLeft, kVersionLine, 40, 25, 119, 8, true, false},
    ControlTemplate{1 /* IDOK */, DefPushButton, "OK", 178, 7, 50, 16, true, true},
};

// The record of past resets, to read: the table first in the tab order, Close the default.
constexpr std::array kResetHistoryControls = {
    ControlTemplate{IDC_HISTORY_TEXT, ReadOnlyText, "", 7, 7, 386, 160, true, true},
    ControlTemplate{1 /* IDOK */, DefPushButton, "Close", 343, 173, 50, 16, true, true},
};

// Popup with caption, system menu and modal frame in the shell font; the main dialog is also
// visible from the start, has a minimise box and its own taskbar button (WS_EX_APPWINDOW).
constexpr unsigned kMainDialogStyle = 0x90CA00C8;
constexpr unsigned kMainDialogExStyle = 0x00040000;
constexpr unsigned kAboutBoxStyle = 0x80C800C8;

constexpr std::array kDialogs = {
    DialogTemplate{IDD_MAIN_DIALOG, "Instrument Reset", 179, 194, kMainDialogStyle,
                   kMainDialogExStyle, kMainDialogControls},
    DialogTemplate{IDD_ABOUTBOX, "About Pelmora", 235, 55, kAboutBoxStyle, 0, kAboutBoxControls},
    DialogTemplate{IDD_RESET_HISTORY, "Reset history", 400, 196, kAboutBoxStyle, 0,
                   kResetHistoryControls},
};

} // namespace

const DialogTemplate *FindDialogTemplate(int id) {
    for (const DialogTemplate &dialog : kDialogs) {
        if (dialog.id == id) {
            return &dialog;
        }
    }
    return nullptr;
}

} // namespace pelmora
