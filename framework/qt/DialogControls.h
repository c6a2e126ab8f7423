#pragma once

#include <vector>

class QDialog;
class QIcon;
class QWidget;

namespace pelmora {

struct DialogTemplate;
class DialogUnits;

// A control made from a template entry, with the id it was given there.
struct DialogControl {
    int id;
    QWidget *widget;
};

// Creates the controls of a template on the dialog, in template order, placed in dialog units of
// the dialog's font, with the tab order of the template. Push buttons are never auto-default, so
// that Enter is the dialog's to handle.
std::vector<DialogControl> CreateDialogControls(QDialog &dialog,
                                                const DialogTemplate &dialogTemplate,
                                                const DialogUnits &units, const QIcon &icon);

} // namespace pelmora
