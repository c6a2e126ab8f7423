#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace pelmora::test {

// Deals with the modal windows that the code under test opens, from inside their own modal
// loops: polls for the active modal window and hands each new one to a handler once. The
// handler closes it, now or later (return false to be asked again on the next poll).
class ModalScript : public QObject {
public:
    using Handler = std::function<bool(QWidget &modal)>;
    explicit ModalScript(Handler handler);

private:
    void Poll();

    Handler m_handler;
    QTimer m_timer;
};

// What one message box showed.
struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton; // the button that Enter presses
    QWidget *owner;
    int busyCount; // the application's busy count while the box was shown
};

// Answers the application's message boxes in turn from a list of buttons, and records each
// box. A step may wait for a condition before it answers, and answers with a click of the mouse
// on its button, or with a key pressed where a person's key would go (the box's focus). Boxes
// beyond the list get their escape button.
class MessageBoxScript {
public:
    struct Step {
        QMessageBox::StandardButton button;
        std::function<bool()> readyWhen = {};
        Qt::Key key = Qt::Key_unknown; // the key that chooses `button`, when answering by key
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };

    explicit MessageBoxScript(std::vector<Step> steps = {});

    std::vector<ShownBox> shown;
    QStringList Texts() const;

private:
    bool Answer(QWidget &modal);

    std::vector<Step> m_steps;
    ModalScript m_modal;
};

} // namespace pelmora::test
