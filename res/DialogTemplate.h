#pragma once

#include <span>

namespace pelmora {

// The kinds of control that the program's dialogs hold.
enum class ControlKind {
    StaticLeft,
    StaticCenter,
    DropDownList, // a combo box the user can only choose from, unsorted
    PushButton,
    DefPushButton,
    Icon,         // the application icon
    ReadOnlyText, // lines the user can scroll through and select, but not change
};

// One control of a dialog template; position and size in dialog units.
struct ControlTemplate {
    int id; // -1 for controls that are never addressed
    ControlKind kind;
    const char *text;
    int x, y, cx, cy;
    bool visible;
    bool tabStop;
};

// A dialog as the resource describes it: caption, client size in dialog units, the window
// styles of the resource and its controls in template order, which is also the tab order. The
// font is the shell's dialog font, "MS Shell Dlg" at 8 points.
struct DialogTemplate {
    int id;
    const char *caption;
    int cx, cy;
    unsigned style;
    unsigned exStyle;
    std::span<const ControlTemplate> controls;

    static constexpr unsigned kMinimizeBox = 0x00020000; // WS_MINIMIZEBOX
    bool HasMinimizeBox() const { return (style & kMinimizeBox) != 0; }
};

inline constexpr const char *kDialogFontName = "MS Shell Dlg";
inline constexpr int kDialogFontPoints = 8;

// The template with that id, or nullptr.
const DialogTemplate *FindDialogTemplate(int id);

} // namespace pelmora
