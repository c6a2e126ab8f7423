/*
 * A 10 ms timer polls for the application's active modal window and hands each visible one not yet
 * marked to a handler, marking it with a property on the widget itself. MessageBoxScript's handler
 * records each message box and answers it with the step at the index of boxes recorded so far: by
 * key, by click on the step's button, or, past the steps, with the escape button.
 */
#include "tests/gui/ModalScript.h"

#include "framework/WinApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace pelmora::test {

namespace {

constexpr int kPollMs = 10;
constexpr const char *kSeenProperty = "pelmoraTestSeen";

} // namespace

ModalScript::ModalScript(Handler handler) : m_handler(std::move(handler)) {
    connect(&m_timer, &QTimer::timeout, this, &ModalScript::Poll);
    m_timer.start(kPollMs);
}

void ModalScript::Poll() {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal->property(kSeenProperty).toBool()) {
        return;
    }
    // Marked before the handler runs: it may spin an event loop of its own.
    modal->setProperty(kSeenProperty, true);
    // A false return clears the mark, so the next poll offers the same window again; this is how a
    // handler or a step's readyWhen waits.
    if (!m_handler(*modal)) {
        modal->setProperty(kSeenProperty, false);
    }
}

MessageBoxScript::MessageBoxScript(std::vector<Step> steps)
    : m_steps(std::move(steps)), m_modal([this](QWidget &modal) { return Answer(modal); }) {}

QStringList MessageBoxScript::Texts() const {
    QStringList texts;
    for (const ShownBox &box : shown) {
        texts << box.text;
    }
    return texts;
}

bool MessageBoxScript::Answer(QWidget &modal) {
    auto *box = qobject_cast<QMessageBox *>(&modal);
    if (box == nullptr) {
        return false;
    }
    // The step is picked by the count of boxes recorded so far, so a box put off by readyWhen is
    // retried with the same step.
    const std::size_t index = shown.size();
    if (index < m_steps.size() && m_steps[index].readyWhen && !m_steps[index].readyWhen()) {
        return false;
    }
    // Stays NoButton when no push button is the default.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    for (QAbstractButton *button : box->buttons()) {
        const auto *push = qobject_cast<QPushButton *>(button);
        if (push != nullptr && push->isDefault()) {
            defaultButton = box->standardButton(button);
        }
    }
    shown.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     defaultButton, box->parentWidget(), AfxGetApp()->WaitCursorCount()});
    if (index < m_steps.size() && m_steps[index].key != Qt::Key_unknown) {
        // A person's keys go to the active window; its mnemonics (Alt+Y) only work there. (Not
        // qWaitForWindowActive: a box counts as active as soon as its owner is.)
        if (!QTest::qWaitFor([box] { return box->isActiveWindow(); })) {
            qWarning("the message box \"%s\" did not become active", qPrintable(box->text()));
        }
        QWidget *focus = box->focusWidget();
        QTest::keyClick(focus != nullptr ? focus : box, m_steps[index].key,
                        m_steps[index].modifiers);
        return true;
    }
    // When the box lacks the chosen button or has no escape button, its first button is clicked.
    QAbstractButton *button =
        index < m_steps.size() ? box->button(m_steps[index].button) : box->escapeButton();
    if (button == nullptr) {
        button = box->buttons().front();
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

} // namespace pelmora::test
