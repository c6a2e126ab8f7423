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
    Icon, // the application icon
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

// A dialog as the resource describes it: caption, client size in dialog units and its
// controls in template order, which is also the tab order.
struct DialogTemplate {
    int id;
    const char *caption;
    int cx, cy;
    bool minimizeBox;
    std::span<const ControlTemplate> controls;
};

// The template with that id, or nullptr.
const DialogTemplate *FindDialogTemplate(int id);

} // namespace pelmora
