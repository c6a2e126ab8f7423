// The main dialog as the user meets it: its start state and layout, the keyboard, the About
// entry and box, and resets through the dialog against the simulated instrument (on its own
// terminal, or behind ser2net as a ports file's network port), with the message boxes answered
// by a script.
#include "ui/PelmoraDlg.h"
#include "app/PelmoraApp.h"
#include "record/RecordFile.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/QtWidgets.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Ser2netProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UserTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

namespace pelmora {
namespace {

namespace msg = test::user_texts;
using test::ControlOf;
using test::MessageBoxScript;
using test::ModalScript;
using test::ScopedEnv;
using test::Ser2netProcess;
using test::SimProcess;
using Button = QMessageBox::StandardButton;
using Lines = std::vector<std::string>;

// The controls by their role.
QComboBox *PortList(const CPelmoraDlg &dlg) {
    return test::ComboOf(dlg.m_portCombo);
}
QPushButton *ButtonOf(CPelmoraDlg &dlg, int id) {
    return ControlOf<QPushButton>(dlg, id);
}

// What an About box showed when it opened.
struct AboutSeen {
    QString caption;
    QStringList texts;
    bool hasIcon = false;
    bool okIsDefault = false;
    QWidget *owner = nullptr;
    int opened = 0;
};

// Closes every modal window that is not a message box (the About box) with Escape, recording it.
std::unique_ptr<ModalScript> CloseAboutBoxes(AboutSeen &seen) {
    return std::make_unique<ModalScript>([&seen](QWidget &modal) {
        if (qobject_cast<QMessageBox *>(&modal) != nullptr) {
            return false;
        }
        ++seen.opened;
        seen.caption = modal.windowTitle();
        seen.owner = modal.parentWidget();
        for (const QLabel *label : modal.findChildren<QLabel *>()) {
            if (!label->pixmap().isNull()) {
                seen.hasIcon = true;
            } else {
                seen.texts << label->text();
            }
        }
        const auto buttons = modal.findChildren<QPushButton *>();
        seen.okIsDefault =
            buttons.size() == 1 && buttons.front()->isDefault() && buttons.front()->text() == "OK";
        QTest::keyClick(&modal, Qt::Key_Escape);
        return true;
    });
}

Lines ResetPhaseAt38400(bool erase, bool resetCalibration = false) {
    Lines lines = {"38400\t\\r\\n", "38400\tTERMINAL OFF\\r\\n", "38400\t*IDN?\\r\\n",
                   "38400\tERR?\\r\\n", "38400\t*RST;*RST 1;ERR?;LOCAL\\r\\n"};
    if (erase) {
        lines.push_back("38400\t*RST 1;ERR?;LOCAL\\r\\n");
    }
    if (resetCalibration) {
        for (const char *kind : {"LAS", "TEC"}) {
            for (int channel = 1; channel <= 4; ++channel) {
                lines.push_back("38400\t" + std::string(kind) + ":CHAN " + std::to_string(channel) +
                                ";" + kind + ":USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n");
            }
        }
    }
    return lines;
}

} // namespace

class PelmoraDlgTest : public QObject {
    Q_OBJECT

private slots:
    // The test font: the one the offscreen platform falls back to here, named so that the
    // sizes below do not depend on the machine's settings.
    void initTestCase() {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        QApplication::setFont(font);
    }

    void init() {
        m_app = std::make_unique<CPelmoraApp>();
        AfxWinInit(*m_app);
    }

    void cleanup() {
        m_dlg.reset();
        QCOMPARE(m_app->WaitCursorCount(), 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        m_app.reset();
    }

    void startState() {
        Open();
        QCOMPARE(Window()->windowTitle(), QString(msg::kMainCaption));
        QCOMPARE(QApplication::focusWidget(), PortList(*m_dlg));
        QCOMPARE(PortList(*m_dlg)->currentText(), QString("<Auto>"));
        QCOMPARE(PortList(*m_dlg)->currentData().toInt(), 0);
        QVERIFY(ButtonOf(*m_dlg, IDC_FORCE)->isHidden());
        for (int id : {int(IDCANCEL), IDC_RESET}) {
            QVERIFY(!ButtonOf(*m_dlg, id)->autoDefault());
            QVERIFY(!ButtonOf(*m_dlg, id)->isDefault());
        }
        QVERIFY(!Window()->windowIcon().isNull());

        const QList<QAction *> menu = test::SystemMenuOf(*m_dlg)->actions();
        QVERIFY(menu.size() >= 3);
        QVERIFY(menu[menu.size() - 3]->isSeparator());
        QCOMPARE(menu[menu.size() - 2]->text(), QString(msg::kAboutEntry));
        QCOMPARE(menu.back()->text(), QString("Reset history..."));
    }

    // The texts of the dialog's controls, word for word in template order.
    void textsAreWordForWord() {
        Open();
        QStringList shown;
        for (QWidget *child : Window()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (const auto *label = qobject_cast<QLabel *>(child)) {
                shown << label->text();
            } else if (const auto *button = qobject_cast<QPushButton *>(child)) {
                shown << button->text();
            }
        }
        QStringList expected;
        for (const char *text : msg::kMainTexts) {
            expected << text;
        }
        QCOMPARE(shown, expected);
    }

    // The template's 179 x 194 dialog units in the test font's measure, fixed; every visible
    // control inside, none overlapping another, no text cut off.
    void layoutIsTidy() {
        Open();
        QDialog *window = Window();
        // The 52 letters of DejaVu Sans at 12 pixels are 385 pixels wide and its lines 14 high,
        // so Windows' base units are (385 / 26 + 1) / 2 = 7 by 14, and the dialog is
        // 179 * 7 / 4 = 313.25 by 194 * 14 / 8 = 339.5 pixels, rounded half away from zero.
        const QFontMetrics metrics(window->font());
        QCOMPARE(metrics.horizontalAdvance(
                     QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
                 385);
        QCOMPARE(metrics.height(), 14);
        QCOMPARE(window->size(), QSize(313, 340));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);

        QList<QWidget *> visible;
        for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !qobject_cast<QMenu *>(child)) {
                visible << child;
            }
        }
        QCOMPARE(visible.size(), 7);
        for (QWidget *control : visible) {
            QVERIFY2(window->rect().contains(control->geometry()),
                     qPrintable(control->objectName()));
            if (const auto *label = qobject_cast<QLabel *>(control)) {
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                         qPrintable(label->text()));
            }
            for (QWidget *other : visible) {
                QVERIFY(other == control || !control->geometry().intersects(other->geometry()));
            }
        }
    }

    void tabFollowsTheTemplate() {
        Open();
        const QList<QWidget *> order = {ButtonOf(*m_dlg, IDCANCEL), ButtonOf(*m_dlg, IDC_RESET),
                                        PortList(*m_dlg)};
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // How each way of ending the dialog ends it; Enter on Reset runs the reset instead.
    void endingTheDialog_data() {
        QTest::addColumn<int>("focus"); // the control with the focus
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("endCode"); // 0: still open

        QTest::newRow("Enter in the port list") << IDC_PORT_COMBO << "Enter" << int(IDOK);
        QTest::newRow("Return in the port list") << IDC_PORT_COMBO << "Return" << int(IDOK);
        QTest::newRow("Escape") << IDC_PORT_COMBO << "Escape" << int(IDCANCEL);
        QTest::newRow("Enter on Close") << int(IDCANCEL) << "Enter" << int(IDCANCEL);
        QTest::newRow("Escape on Reset") << IDC_RESET << "Escape" << int(IDCANCEL);
        QTest::newRow("Enter on Reset") << IDC_RESET << "Enter" << 0;
        QTest::newRow("Close button") << IDC_PORT_COMBO << "click Close" << int(IDCANCEL);
        QTest::newRow("close box") << IDC_PORT_COMBO << "close box" << int(IDCANCEL);
        QTest::newRow("system menu's Close") << IDC_PORT_COMBO << "menu Close" << int(IDCANCEL);
    }

    void endingTheDialog() {
        QFETCH(int, focus);
        QFETCH(QString, action);
        QFETCH(int, endCode);
        Open();
        MessageBoxScript boxes;
        QWidget *focused = ControlOf<QWidget>(*m_dlg, focus);
        focused->setFocus();
        if (action == "Enter") {
            QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
        } else if (action == "Return") {
            QTest::keyClick(focused, Qt::Key_Return);
        } else if (action == "Escape") {
            QTest::keyClick(focused, Qt::Key_Escape);
        } else if (action == "click Close") {
            QTest::mouseClick(ButtonOf(*m_dlg, IDCANCEL), Qt::LeftButton);
        } else if (action == "close box") {
            Window()->close();
        } else {
            m_dlg->OnSysCommand(SC_CLOSE, 0);
        }
        QCOMPARE(Window()->result(), endCode);
        QCOMPARE(Window()->isVisible(), endCode == 0);
        QCOMPARE(boxes.Texts(), endCode == 0 ? QStringList{msg::kSelectPort} : QStringList{});
    }

    void doModalReturnsTheEndCode() {
        m_dlg = std::make_unique<CPelmoraDlg>();
        m_app->m_pMainWnd = m_dlg.get();
        QTimer::singleShot(0, [this] {
            QVERIFY(QTest::qWaitForWindowActive(Window()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(m_dlg->DoModal(), int(IDOK));
    }

    void forceShowsItsMessageOnce() {
        Open();
        MessageBoxScript boxes;
        m_dlg->OnCommand(IDC_FORCE, BN_CLICKED);
        QCOMPARE(boxes.Texts(), QStringList{msg::kForcing});
    }

    // Ids 16 to 31 are the About entry, whatever their low four bits.
    void aboutEntryOpensTheAboutBox_data() {
        QTest::addColumn<unsigned>("command");
        QTest::addColumn<int>("opened");
        QTest::newRow("0x0010") << 0x0010u << 1;
        QTest::newRow("0x001F") << 0x001Fu << 1;
        QTest::newRow("0x0020") << 0x0020u << 0;
    }

    void aboutEntryOpensTheAboutBox() {
        QFETCH(unsigned, command);
        QFETCH(int, opened);
        Open();
        AboutSeen seen;
        const auto script = CloseAboutBoxes(seen);
        m_dlg->OnSysCommand(command, 0);
        QCOMPARE(seen.opened, opened);
        QVERIFY(Window()->isVisible());
        if (opened == 0) {
            return;
        }
        QCOMPARE(seen.caption, QString(msg::kAboutCaption));
        QCOMPARE(seen.texts, QStringList({msg::kAboutTitle, "Version 1.1.0.1"}));
        QVERIFY(seen.hasIcon);
        QVERIFY(seen.okIsDefault);
        QCOMPARE(seen.owner, Window());
    }

    // "Reset history..." shows the record's table, read-only, in a fixed-width font; the keys
    // reach it and Close, and Escape ends it.
    void resetHistoryEntryShowsTheRecord() {
        QTemporaryDir folder;
        const std::string file = folder.filePath("resets.jsonl").toStdString();
        std::ofstream(file) << R"({"time":"2026-01-02T03:04:05.006Z","port":"COM3","serial":"SN1",)"
                            << R"("lines_sent":["*RST;*RST 1;ERR?;LOCAL\\r\\n"],"outcome":"reset"})"
                            << "\ncut off\n";
        const ScopedEnv record("PELMORA_RECORD_FILE", file);
        Open();
        QString shown;
        bool readOnly = false;
        bool fixedWidth = false;
        QStringList focusOrder;
        ModalScript script([&](QWidget &modal) {
            auto *text = modal.findChild<QPlainTextEdit *>();
            if (text == nullptr) {
                return false;
            }
            shown = text->toPlainText();
            readOnly = text->isReadOnly();
            fixedWidth = QFontInfo(text->font()).fixedPitch();
            focusOrder << QApplication::focusWidget()->metaObject()->className();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            focusOrder << QApplication::focusWidget()->metaObject()->className();
            QTest::keyClick(&modal, Qt::Key_Escape);
            return true;
        });
        m_dlg->OnSysCommand(IDM_RESET_HISTORY, 0);
        QCOMPARE(shown,
                 QString("TIME (UTC)                PORT  SERIAL  ERASED            OUTCOME\n"
                         "2026-01-02T03:04:05.006Z  COM3  SN1     factory defaults  reset\n"
                         "\n") +
                     QString::fromStdString(file) + ":2: a damaged line, skipped");
        QVERIFY(readOnly);
        QVERIFY(fixedWidth);
        QCOMPARE(focusOrder, QStringList({"QPlainTextEdit", "QPushButton"}));
        QVERIFY(Window()->isVisible());
    }

    // Shift+F10 and the Menu key pop the menu up; its About entry opens the About box.
    void aboutEntryFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }

    void aboutEntryFromTheKeyboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Open();
        AboutSeen seen;
        const auto script = CloseAboutBoxes(seen);
        int popups = 0;
        QTimer chooser;
        connect(&chooser, &QTimer::timeout, [&popups] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                ++popups;
                menu->setActiveAction(menu->actions().back());
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        chooser.start(10);
        QTest::keyClick(PortList(*m_dlg), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(popups, 1);
        QCOMPARE(seen.opened, 1);
    }

    // A reset through the dialog, each message box answered in turn; the boxes are the
    // application's: captioned with the executable's name, owned by the dialog, with the
    // exclamation icon for OK boxes and the question icon for Yes/No boxes.
    void resetAgainstTheSimulator_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QList<Button>>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("busy"); // the busy count during each box
        QTest::addColumn<bool>("erased");

        QTest::newRow("success, Yes then No")
            << QStringList() << QList<Button>{Button::Yes, Button::No, Button::Ok}
            << QStringList{msg::kEraseSavedQuestion, msg::kResetCalibrationQuestion, msg::kSuccess}
            << QList<int>{1, 1, 0} << true;
        QTest::newRow("success, No to both")
            << QStringList() << QList<Button>{Button::No, Button::No, Button::Ok}
            << QStringList{msg::kEraseSavedQuestion, msg::kResetCalibrationQuestion, msg::kSuccess}
            << QList<int>{1, 1, 0} << false;
        // An instrument that falls silent after its identity: one more box says so, after the
        // reset's own.
        QTest::newRow("silent after its identity")
            << QStringList{"--silent-after-idn"}
            << QList<Button>{Button::No, Button::No, Button::Ok, Button::Ok}
            << QStringList{msg::kEraseSavedQuestion, msg::kResetCalibrationQuestion, msg::kSuccess,
                           msg::kNoAnswerAfterIdentity}
            << QList<int>{1, 1, 0, 0} << false;
        QTest::newRow("silent instrument") << QStringList{"--silent"} << QList<Button>{Button::Ok}
                                           << QStringList{msg::kNotFound} << QList<int>{0} << false;
    }

    void resetAgainstTheSimulator() {
        QFETCH(QStringList, simArgs);
        QFETCH(QList<Button>, answers);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, busy);
        QFETCH(bool, erased);

        std::vector<std::string> args;
        for (const QString &arg : simArgs) {
            args.push_back(arg.toStdString());
        }
        SimProcess sim(args, 3);
        const ScopedEnv env("PELMORA_DEVICE_DIR", sim.DeviceDir());
        Open();
        PortList(*m_dlg)->setCurrentIndex(PortList(*m_dlg)->findText("COM3"));
        std::vector<MessageBoxScript::Step> steps;
        for (Button answer : answers) {
            steps.push_back({answer});
        }
        MessageBoxScript boxes(steps);
        QTest::mouseClick(ButtonOf(*m_dlg, IDC_RESET), Qt::LeftButton);

        QCOMPARE(boxes.Texts(), texts);
        const QString appName = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
        for (std::size_t i = 0; i < boxes.shown.size(); ++i) {
            const test::ShownBox &box = boxes.shown[i];
            const bool yesNo = box.buttons == (QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box.caption, appName);
            QCOMPARE(box.owner, Window());
            QCOMPARE(box.icon, yesNo ? QMessageBox::Question : QMessageBox::Warning);
            QCOMPARE(yesNo ? int(QMessageBox::Yes | QMessageBox::No) : int(QMessageBox::Ok),
                     int(box.buttons));
            QCOMPARE(box.busyCount, busy[int(i)]);
            QCOMPARE(box.defaultButton, yesNo ? Button::No : Button::Ok);
        }
        QVERIFY(!m_dlg->m_comPort.IsOpen());
        QVERIFY(Window()->isVisible());
        if (simArgs.isEmpty()) {
            QCOMPARE(sim.Transcript(), ResetPhaseAt38400(erased));
        }
    }

    // Both questions erase something, so Enter answers No; the keys of the buttons, Escape and
    // the mouse answer as they say.
    void questionsAnswerByKey_data() {
        QTest::addColumn<int>("key"); // Qt::Key_unknown: a click on `button`
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Button>("button"); // the answer expected
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << Button::No;
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << Button::No;
        QTest::newRow("Y") << int(Qt::Key_Y) << int(Qt::NoModifier) << Button::Yes;
        QTest::newRow("N") << int(Qt::Key_N) << int(Qt::NoModifier) << Button::No;
        QTest::newRow("Alt+Y") << int(Qt::Key_Y) << int(Qt::AltModifier) << Button::Yes;
        QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Qt::AltModifier) << Button::No;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << Button::No;
        QTest::newRow("click on Yes") << int(Qt::Key_unknown) << int(Qt::NoModifier) << Button::Yes;
        QTest::newRow("click on No") << int(Qt::Key_unknown) << int(Qt::NoModifier) << Button::No;
    }

    void questionsAnswerByKey() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(Button, button);
        SimProcess sim({}, 3);
        const ScopedEnv env("PELMORA_DEVICE_DIR", sim.DeviceDir());
        Open();
        PortList(*m_dlg)->setCurrentIndex(PortList(*m_dlg)->findText("COM3"));
        const MessageBoxScript::Step answer{
            button, {}, Qt::Key(key), Qt::KeyboardModifiers(modifiers)};
        MessageBoxScript boxes({answer, answer, {Button::Ok}});
        QTest::mouseClick(ButtonOf(*m_dlg, IDC_RESET), Qt::LeftButton);

        QCOMPARE(boxes.Texts(), QStringList({msg::kEraseSavedQuestion,
                                             msg::kResetCalibrationQuestion, msg::kSuccess}));
        const bool yes = button == Button::Yes;
        QCOMPARE(sim.Transcript(), ResetPhaseAt38400(yes, yes));
    }

    // A port that arrives while the reset runs is listed at once, but the list goes on showing
    // the port being reset, behind the questions and the last box; the new port is selected when
    // the reset has ended. The reset goes on with the port it took at its start.
    void portArrivingDuringAResetIsSelectedWhenItEnds_data() {
        QTest::addColumn<int>("arrivesAt"); // the box during which the port arrives
        QTest::newRow("during the first question") << 0;
        QTest::newRow("during the last box") << 2;
    }

    void portArrivingDuringAResetIsSelectedWhenItEnds() {
        QFETCH(int, arrivesAt);
        SimProcess first({}, 3);
        SimProcess second({}, 9);
        const ScopedEnv env("PELMORA_DEVICE_DIR", first.DeviceDir());
        Open();
        QComboBox *list = PortList(*m_dlg);
        list->setCurrentIndex(list->findText("COM3"));
        QStringList selectedBehindBoxes;
        bool linked = false;
        // Each box is answered once it shows what the list holds behind it; the new port is
        // plugged in while its box is shown, and that box waits for the rebuild.
        const auto behindBox = [&, list](int box) {
            return [&, list, box] {
                if (box == arrivesAt && !linked) {
                    std::filesystem::create_symlink(second.LinkPath(), first.DeviceDir() + "/COM9");
                    linked = true;
                }
                if (box == arrivesAt && list->count() != 3) {
                    return false;
                }
                selectedBehindBoxes << list->currentText();
                return true;
            };
        };
        MessageBoxScript boxes(
            {{Button::No, behindBox(0)}, {Button::No, behindBox(1)}, {Button::Ok, behindBox(2)}});
        QTest::mouseClick(ButtonOf(*m_dlg, IDC_RESET), Qt::LeftButton);

        QCOMPARE(boxes.Texts().back(), QString(msg::kSuccess));
        QCOMPARE(selectedBehindBoxes, QStringList({"COM3", "COM3", "COM3"}));
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentText(), QString("COM9"));
        QCOMPARE(first.Transcript(), ResetPhaseAt38400(false));
        QCOMPARE(second.Transcript(), Lines{});
    }

    // The window records a reset as pelmora-cli records the same reset, and says in the
    // outcome's box, after it, when the record could not be written.
    void recordsTheResetAsTheCommandLineDoes() {
        SimProcess sim({}, 3);
        const ScopedEnv env("PELMORA_DEVICE_DIR", sim.DeviceDir());
        const std::filesystem::path file = std::filesystem::path(sim.DeviceDir()) / "resets.jsonl";
        const ScopedEnv record("PELMORA_RECORD_FILE", file.string());
        Open();
        PortList(*m_dlg)->setCurrentIndex(PortList(*m_dlg)->findText("COM3"));
        {
            MessageBoxScript boxes({{Button::Yes}, {Button::No}, {Button::Ok}});
            QTest::mouseClick(ButtonOf(*m_dlg, IDC_RESET), Qt::LeftButton);
            QCOMPARE(boxes.Texts().back(), QString(msg::kSuccess));
        }
        const Lines cli = {"reset", "COM3", "--erase-saved=yes", "--reset-calibration=no"};
        QCOMPARE(test::RunCli(cli).exitStatus, 0);
        RecordsRead read = ReadRecords(file);
        QCOMPARE(read.records.size(), std::size_t(2));
        QVERIFY(read.records[0]["program"] == "window");
        QVERIFY(read.records[1]["program"] == "cli");
        for (RecordJson &one : read.records) {
            one.erase("time");
            one.erase("program");
        }
        QCOMPARE(QString::fromStdString(read.records[0].dump()),
                 QString::fromStdString(read.records[1].dump()));

        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
        MessageBoxScript boxes({{Button::No}, {Button::No}, {Button::Ok}});
        QTest::mouseClick(ButtonOf(*m_dlg, IDC_RESET), Qt::LeftButton);
        QCOMPARE(boxes.Texts().back(),
                 QString(msg::kSuccess) + "\n\nThe reset could not be recorded: " +
                     QString::fromStdString(file.string()) + " is not a regular file.");
    }

    // The reset runs off the window's thread: against an instrument that answers slowly, the
    // window's event loop keeps turning while the dialog is disabled, shows the busy cursor and
    // cannot be closed; the boxes and the lines sent are those of a reset on the window's thread.
    // The bound on the largest gap is generous for a loaded machine; the figures are in bench/.
    void windowAnswersDuringASlowReset() {
        SimProcess sim({"--reply-delay", "300"}, 3);
        const ScopedEnv env("PELMORA_DEVICE_DIR", sim.DeviceDir());
        Open();
        PortList(*m_dlg)->setCurrentIndex(PortList(*m_dlg)->findText("COM3"));
        MessageBoxScript boxes({{Button::Yes}, {Button::No}, {Button::Ok}});

        QElapsedTimer clock;
        clock.start();
        qint64 lastTickMs = 0;
        qint64 largestGapMs = 0;
        int ticksBetweenBoxes = 0;
        int busyTicks = 0;
        bool enabledWhileBusy = false;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            largestGapMs = std::max(largestGapMs, now - lastTickMs);
            lastTickMs = now;
            if (!m_dlg->JobRunning() || QApplication::activeModalWidget() != nullptr) {
                return;
            }
            ++ticksBetweenBoxes;
            const QCursor *cursor = QApplication::overrideCursor();
            if (cursor != nullptr && cursor->shape() == Qt::WaitCursor) {
                ++busyTicks;
                enabledWhileBusy = enabledWhileBusy || Window()->isEnabled();
            }
            if (ticksBetweenBoxes == 1) {
                // The close box, the window manager's Alt+F4 and Escape change nothing.
                Window()->close();
                QTest::keyClick(Window(), Qt::Key_Escape);
            }
        });
        ticks.start(1);
        QTest::mouseClick(ButtonOf(*m_dlg, IDC_RESET), Qt::LeftButton);
        largestGapMs = std::max(largestGapMs, clock.elapsed() - lastTickMs);
        ticks.stop();

        qInfo("largest gap in the event loop during the reset: %lld ms", largestGapMs);
        QVERIFY2(largestGapMs < 250, qPrintable(QString::number(largestGapMs)));
        QVERIFY(ticksBetweenBoxes > 0);
        QVERIFY(busyTicks > 0);
        QVERIFY(!enabledWhileBusy);
        QCOMPARE(boxes.Texts(), QStringList({msg::kEraseSavedQuestion,
                                             msg::kResetCalibrationQuestion, msg::kSuccess}));
        QCOMPARE(Window()->result(), 0);
        QVERIFY(Window()->isVisible());
        QVERIFY(Window()->isEnabled());
        QCOMPARE(Window()->focusWidget(), ButtonOf(*m_dlg, IDC_RESET));
        QVERIFY(!m_dlg->m_comPort.IsOpen());
        QCOMPARE(sim.Transcript(), ResetPhaseAt38400(true));
    }

    // A ports file's entry for the instrument behind Debian's ser2net is listed with its URL and
    // description; chosen and reset with the keys a person presses, it carries the lines of the
    // reset on the instrument's own port, at their rates.
    void keyboardResetThroughAPortsFileEntry() {
        SimProcess sim({}, 3);
        const Ser2netProcess server(sim.SlavePath(), Ser2netProcess::Mode::Rfc2217);
        QTemporaryDir folder; // no local device: the network port is alone in the list
        QVERIFY(folder.isValid());
        const ScopedEnv devices("PELMORA_DEVICE_DIR", folder.path().toStdString());
        const std::string file = folder.filePath("ports").toStdString();
        std::ofstream(file) << "COM9 " << server.Url() << " Bench 3 driver\n";
        const ScopedEnv portsFile("PELMORA_PORTS_FILE", file);
        Open();
        QComboBox *list = PortList(*m_dlg);
        QCOMPARE(list->count(), 2);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(list->currentText(), QString("COM9"));
        QCOMPARE(list->toolTip(), QString::fromStdString(server.Url()) + " \u2014 Bench 3 driver");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ButtonOf(*m_dlg, IDC_RESET));
        MessageBoxScript boxes({{Button::Yes, {}, Qt::Key_Y},
                                {Button::No, {}, Qt::Key_N},
                                {Button::Ok, {}, Qt::Key_Return}});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QCOMPARE(boxes.Texts(), QStringList({msg::kEraseSavedQuestion,
                                             msg::kResetCalibrationQuestion, msg::kSuccess}));
        QVERIFY(!m_dlg->m_comPort.IsOpen());
        QVERIFY2(sim.Transcript() == ResetPhaseAt38400(true), server.Log().c_str());
    }

private:
    void Open() {
        m_dlg = std::make_unique<CPelmoraDlg>();
        m_app->m_pMainWnd = m_dlg.get();
        QVERIFY(m_dlg->Create());
        Window()->show();
        Window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window()));
    }

    QDialog *Window() const { return test::WindowOf(*m_dlg); }

    std::unique_ptr<CPelmoraApp> m_app;
    std::unique_ptr<CPelmoraDlg> m_dlg;
};

} // namespace pelmora

QTEST_MAIN(pelmora::PelmoraDlgTest)
#include "PelmoraDlgTest.moc"
