/*
 * Builds one Qt widget for each entry of a dialog template, parented to the dialog, which then
 * owns and deletes it. CreateDialogControls walks the entries in order: CreateControl picks a
 * builder by kind, Place converts the template's dialog units to pixels, and focus policy and tab
 * order are set from the entry's tabStop. Drop-down lists and icons keep a pixel height or size of
 * their own rather than the template's. The result pairs each template id with its widget, for
 * lookups by id.
 */
#include "framework/qt/DialogControls.h"

#include "framework/qt/DialogUnits.h"
#include "framework/qt/QtText.h"
#include "res/DialogTemplate.h"

#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace pelmora {

namespace {

QWidget *CreateStatic(QDialog &dialog, const ControlTemplate &control) {
    auto *label = new QLabel(ToQString(control.text), &dialog);
    // Plain text, so that template text is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const Qt::Alignment across =
        control.kind == ControlKind::StaticCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    label->setAlignment(across | Qt::AlignTop);
    return label;
}

QWidget *CreateIcon(QDialog &dialog, const QIcon &icon) {
    auto *label = new QLabel(&dialog);
    // The size comes from the style's large-icon metric, not from the template; Place keeps it.
    const int size = dialog.style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, &dialog);
    label->setPixmap(icon.pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QWidget *CreateDropDownList(QDialog &dialog, const ControlTemplate &control) {
    auto *combo = new QComboBox(&dialog);
    combo->setEditable(false);
    // The template's height includes the dropped-down list; an item takes about one line.
    constexpr int kClosedHeight = 14;
    constexpr int kItemHeight = 8;
    // For example, cy 62 gives (62 - 14) / 8 = 6 visible items; cy 20 gives 0, raised to 1.
    combo->setMaxVisibleItems(std::max(1, (control.cy - kClosedHeight) / kItemHeight));
    // The closed list's tooltip is the selected item's.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int index) {
        combo->setToolTip(index >= 0 ? combo->itemData(index, Qt::ToolTipRole).toString()
                                     : QString());
    });
    return combo;
}

QWidget *CreatePushButton(QDialog &dialog, const ControlTemplate &control) {
    auto *button = new QPushButton(ToQString(control.text), &dialog);
    button->setAutoDefault(false);
    // isDefault is what DialogWindow::EnterCommand looks for when no push button has the focus.
    button->setDefault(control.kind == ControlKind::DefPushButton);
    return button;
}

// Lines in a fixed-width font, so that the columns of a table line up; Tab leaves it.
QWidget *CreateReadOnlyText(QDialog &dialog) {
    auto *text = new QPlainTextEdit(&dialog);
    text->setReadOnly(true);
    // Selectable by keyboard too, so the text can be copied without the mouse.
    text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setTabChangesFocus(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return text;
}

QWidget *CreateControl(QDialog &dialog, const ControlTemplate &control, const QIcon &icon) {
    switch (control.kind) {
    case ControlKind::StaticLeft:
    case ControlKind::StaticCenter:
        return CreateStatic(dialog, control);
    case ControlKind::Icon:
        return CreateIcon(dialog, icon);
    case ControlKind::DropDownList:
        return CreateDropDownList(dialog, control);
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        return CreatePushButton(dialog, control);
    case ControlKind::ReadOnlyText:
        return CreateReadOnlyText(dialog);
    }
    return nullptr;
}

void Place(QWidget &widget, const ControlTemplate &control, const DialogUnits &units) {
    QRect rect = units.ToPixels(control.x, control.y, control.cx, control.cy);
    if (control.kind == ControlKind::DropDownList) {
        // Only the closed box's own height is used, since the template's cy includes the
        // dropped-down list.
        rect.setHeight(widget.sizeHint().height());
    }
    if (control.kind == ControlKind::Icon) {
        // Only the position comes from the template.
        rect.setSize(widget.size());
    }
    widget.setGeometry(rect);
}

} // namespace

std::vector<DialogControl> CreateDialogControls(QDialog &dialog,
                                                const DialogTemplate &dialogTemplate,
                                                const DialogUnits &units, const QIcon &icon) {
    std::vector<DialogControl> controls;
    QWidget *previousTabStop = nullptr;
    for (const ControlTemplate &control : dialogTemplate.controls) {
        QWidget *widget = CreateControl(dialog, control, icon);
        Place(*widget, control, units);
        // Hidden controls are skipped by DialogWindow::FocusFirstTabStop.
        widget->setVisible(control.visible);
        if (control.tabStop) {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previousTabStop != nullptr) {
                // Chains consecutive tab stops in template order; controls without one get
                // NoFocus, so neither Tab nor FocusFirstTabStop lands on them.
                QWidget::setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
        } else {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        controls.push_back({control.id, widget});
    }
    return controls;
}

} // namespace pelmora
