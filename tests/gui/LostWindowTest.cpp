// A window of the program whose X window another program destroys (xdotool windowclose, a window
// manager that dies with its frames): the program ends as after the close box, once a running
// reset has ended, and a question whose box is destroyed counts as unanswered by Yes. On the X
// server that xvfb-run starts for the test.
#include "app/PelmoraApp.h"
#include "tests/gui/QtWidgets.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UserTexts.h"
#include "ui/PelmoraDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "tests/gui/ModalScript.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <string>

namespace pelmora {
namespace {

namespace msg = test::user_texts;
using test::ModalScript;
using test::ScopedEnv;
using test::SimProcess;

// A connection of the test's own to the X server, as another program has.
class XConnection {
public:
    XConnection() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~XConnection() { xcb_disconnect(m_connection); }
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    bool Ok() const { return xcb_connection_has_error(m_connection) == 0; }

    // The top-level window with that name, or 0.
    xcb_window_t FindByName(const std::string &name) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr),
            &std::free);
        if (!tree) {
            return 0;
        }
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
                xcb_get_property_reply(m_connection,
                                       xcb_get_property(m_connection, 0, children[i],
                                                        XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY,
                                                        0, 256),
                                       nullptr),
                &std::free);
            if (property &&
                std::string(static_cast<const char *>(xcb_get_property_value(property.get())),
                            xcb_get_property_value_length(property.get())) == name) {
                return children[i];
            }
        }
        return 0;
    }

    void Destroy(xcb_window_t window) {
        xcb_destroy_window(m_connection, window);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection;
};

// Time for the server's notice to reach the program and its loop to act on it.
constexpr qint64 kNoticeMs = 500;

} // namespace

class LostWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(XConnection().Ok(), "no X server (DISPLAY)"); }

    void init() {
        m_app = std::make_unique<CPelmoraApp>();
        AfxWinInit(*m_app);
    }

    void cleanup() {
        m_dlg.reset();
        m_app.reset();
    }

    // The program as a person runs it: its window destroyed, it ends with status 0.
    void programEndsWhenItsWindowIsDestroyed() {
        QTemporaryDir devices; // no port: nothing to reset
        QVERIFY(devices.isValid());
        const ScopedEnv env("PELMORA_DEVICE_DIR", devices.path().toStdString());
        std::future<test::ProgramResult> program =
            std::async(std::launch::async, [] { return test::RunProgram(PELMORA_GUI_PATH, {}); });

        XConnection x;
        xcb_window_t window = 0;
        QTRY_VERIFY_WITH_TIMEOUT((window = x.FindByName(msg::kMainCaption)) != 0, 20000);
        x.Destroy(window);

        // A program that runs on without its window is stopped after two minutes, and fails.
        const test::ProgramResult result = program.get();
        QVERIFY2(result.exitStatus == 0, result.err.c_str());
    }

    // Lost while the reset asks its first question: the main window ends the dialog only once
    // the reset has ended, the questions and the last box coming as before; the question's
    // own box counts as No, and the reset goes on.
    void lostDuringAReset_data() {
        QTest::addColumn<bool>("mainWindow"); // else the first question's box
        QTest::addColumn<QStringList>("answered");
        QTest::addColumn<int>("endCode"); // 0: the dialog stays open
        QTest::newRow("the main window")
            << true
            << QStringList{msg::kEraseSavedQuestion, msg::kResetCalibrationQuestion, msg::kSuccess}
            << int(IDCANCEL);
        QTest::newRow("the question's box")
            << false << QStringList{msg::kResetCalibrationQuestion, msg::kSuccess} << 0;
    }

    void lostDuringAReset() {
        QFETCH(bool, mainWindow);
        QFETCH(QStringList, answered);
        QFETCH(int, endCode);
        SimProcess sim({}, 3);
        const ScopedEnv env("PELMORA_DEVICE_DIR", sim.DeviceDir());
        m_dlg = std::make_unique<CPelmoraDlg>();
        m_app->m_pMainWnd = m_dlg.get();
        QVERIFY(m_dlg->Create());
        QDialog *window = test::WindowOf(*m_dlg);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QComboBox *list = test::ComboOf(m_dlg->m_portCombo);
        list->setCurrentIndex(list->findText("COM3"));

        XConnection x;
        QElapsedTimer sinceLoss;
        QPointer<QMessageBox> lostBox;
        QStringList texts;
        QList<bool> openBehindBoxes;
        ModalScript boxes([&](QWidget &modal) {
            auto *box = qobject_cast<QMessageBox *>(&modal);
            if (box == nullptr) {
                return false;
            }
            if (!sinceLoss.isValid()) {
                sinceLoss.start();
                lostBox = mainWindow ? nullptr : box;
                x.Destroy(mainWindow ? window->winId() : box->winId());
                return false;
            }
            // A lost box closes itself; one that stays is answered below and seen in `texts`.
            if (sinceLoss.elapsed() < kNoticeMs || (box == lostBox && sinceLoss.elapsed() < 5000)) {
                return false;
            }
            texts << box->text();
            openBehindBoxes << (window->isVisible() && window->result() == 0);
            QAbstractButton *no = box->button(QMessageBox::No);
            QTest::mouseClick(no != nullptr ? no : box->button(QMessageBox::Ok), Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(test::ControlOf<QPushButton>(*m_dlg, IDC_RESET), Qt::LeftButton);

        QCOMPARE(texts, answered);
        QCOMPARE(openBehindBoxes, QList<bool>(answered.size(), true));
        QVERIFY(!m_dlg->m_comPort.IsOpen());
        QCOMPARE(window->result(), endCode);
        QCOMPARE(window->isVisible(), endCode == 0);
        const std::vector<std::string> lines = sim.Transcript();
        QCOMPARE(lines.size(), std::size_t{5}); // up to the general reset, nothing erased
    }

private:
    std::unique_ptr<CPelmoraApp> m_app;
    std::unique_ptr<CPelmoraDlg> m_dlg;
};

} // namespace pelmora

QTEST_MAIN(pelmora::LostWindowTest)
#include "LostWindowTest.moc"
