// The port list: its items, the selection rules of a rebuild, the debounce of device-change
// notices, and the real inotify path with a simulated instrument.
#include "ui/PortList.h"
#include "app/PelmoraApp.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/QtWidgets.h"
#include "tests/support/FakeUsbAdapters.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SimProcess.h"
#include "ui/PelmoraDlg.h"
#include "ui/PortSource.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <set>

namespace pelmora {
namespace {

using Ports = QList<int>;

// A machine whose ports are a set that the test changes; counts the rebuilds.
struct FakePorts {
    // The ports start as the given set; tests change present between rebuilds to simulate arrivals
    // and removals.
    explicit FakePorts(std::set<int> ports) : present(std::move(ports)) {}

    std::set<int> present;
    int rebuilds = 0;
    QElapsedTimer clock;
    qint64 lastRebuildMs = -1;

    // Returns three callables: a presence test against present, a device path per number (9 gives
    // "/dev/fake9", which tests see as a tooltip), and a hook that counts rebuilds and records
    // when each happens on clock.
    PortSource Source() {
        return {[this](int n) { return present.count(n) != 0; },
                [](int n) { return "/dev/fake" + std::to_string(n); },
                [this] {
                    ++rebuilds;
                    lastRebuildMs = clock.elapsed();
                }};
    }
};

// A list control of its own, driven through the framework's combo box.
struct ListControl {
    // Attach makes the framework combo box drive this Qt widget. The widget is declared first, so
    // it is built before combo and outlives it.
    ListControl() { combo.Attach(ToHwnd(&widget)); }
    QComboBox widget;
    CComboBox combo;
};

// The items' display texts in list order, "<Auto>" included.
QStringList Texts(const QComboBox &combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) {
        texts << combo.itemText(i);
    }
    return texts;
}

// The item data in list order: the port number, or 0 for "<Auto>".
Ports Data(const QComboBox &combo) {
    Ports data;
    for (int i = 0; i < combo.count(); ++i) {
        data << combo.itemData(i).toInt();
    }
    return data;
}

} // namespace

class PortListTest : public QObject {
    Q_OBJECT

private slots:
    // Each test function gets a fresh application, set up before any control is made; cleanup
    // drops it afterwards.
    void init() {
        m_app = std::make_unique<CPelmoraApp>();
        AfxWinInit(*m_app);
    }
    void cleanup() { m_app.reset(); }

    void listsPresentPortsInOrderAfterAuto() {
        FakePorts ports({255, 10, 1, 9});
        ListControl list;
        QComboBox &combo = list.widget;
        // With preferred port 0 and no search for new ports, "<Auto>" stays selected. Order is
        // numeric, not textual: COM9 comes before COM10.
        FillPortList(list.combo, 0, false, ports.Source());
        QCOMPARE(Texts(combo), QStringList({"<Auto>", "COM1", "COM9", "COM10", "COM255"}));
        QCOMPARE(Data(combo), Ports({0, 1, 9, 10, 255}));
        QCOMPARE(combo.currentText(), QString("<Auto>"));
        // Index 2 is COM9 once "<Auto>" takes index 0, so its tooltip is the fake device path.
        QCOMPARE(combo.itemData(2, Qt::ToolTipRole).toString(), QString("/dev/fake9"));
        QVERIFY(!combo.isEditable());
    }

    // A rebuild from the list before (with its selection) to the ports present after.
    void selectionRules_data() {
        QTest::addColumn<Ports>("before");
        // In the table, a selectedBefore of 0 finds the "<Auto>" item through findData.
        QTest::addColumn<int>("selectedBefore"); // a port number, 0 for "<Auto>"
        QTest::addColumn<Ports>("after");
        QTest::addColumn<int>("preferredPort");
        QTest::addColumn<bool>("selectNewPort");
        QTest::addColumn<QString>("expected");

        // Each row gives the ports before the rebuild, the selection before it, the ports after
        // it, the preferred port, whether new ports are looked for, and the expected selected
        // text.
        QTest::newRow("no port at all") << Ports{} << 0 << Ports{} << 0 << true << "<Auto>";
        QTest::newRow("a port arrives") << Ports{3} << 3 << Ports{3, 7} << 0 << true << "COM7";
        QTest::newRow("two arrive: the higher wins")
            << Ports{3} << 3 << Ports{3, 7, 12} << 0 << true << "COM12";
        QTest::newRow("selected one removed")
            << Ports{3, 7} << 7 << Ports{3} << 0 << true << "<Auto>";
        QTest::newRow("selected one removed, another arrives")
            << Ports{3, 7} << 7 << Ports{3, 9} << 0 << true << "COM9";
        QTest::newRow("another one removed: selection kept at its new index")
            << Ports{2, 3, 7} << 7 << Ports{3, 7} << 0 << true << "COM7";
        QTest::newRow("nothing changes, <Auto> stays")
            << Ports{3, 4} << 0 << Ports{3, 4} << 0 << true << "<Auto>";
        QTest::newRow("nothing changes, COM4 stays")
            << Ports{3, 4} << 4 << Ports{3, 4} << 0 << true << "COM4";
        QTest::newRow("new ports not looked for")
            << Ports{3} << 3 << Ports{3, 7} << 0 << false << "COM3";
        QTest::newRow("preferred port wins over new ones")
            << Ports{3} << 0 << Ports{3, 5, 7} << 3 << true << "COM3";
        QTest::newRow("absent preferred port: the new one")
            << Ports{3} << 3 << Ports{3, 7} << 5 << true << "COM7";
        QTest::newRow("absent preferred port drops the old selection")
            << Ports{3} << 3 << Ports{3} << 5 << true << "<Auto>";
    }

    void selectionRules() {
        QFETCH(Ports, before);
        QFETCH(int, selectedBefore);
        QFETCH(Ports, after);
        QFETCH(int, preferredPort);
        QFETCH(bool, selectNewPort);
        QFETCH(QString, expected);

        FakePorts ports({before.begin(), before.end()});
        ListControl list;
        QComboBox &combo = list.widget;
        // The first fill builds the "before" list; then the row's selection is set on it by item
        // data.
        FillPortList(list.combo, 0, false, ports.Source());
        combo.setCurrentIndex(combo.findData(selectedBefore));
        // Only the set changes between the two fills, so the second fill sees exactly the arrivals
        // and removals of the row.
        ports.present = {after.begin(), after.end()};
        const int newPort = FillPortList(list.combo, preferredPort, selectNewPort, ports.Source());

        QCOMPARE(combo.currentText(), expected);
        // The port that arrived, whether or not it was selected.
        int highestArrived = 0;
        for (int port : after) {
            highestArrived =
                before.contains(port) ? highestArrived : std::max(highestArrived, port);
        }
        QCOMPARE(newPort, highestArrived);
        // One item for each present port, plus "<Auto>".
        QCOMPARE(Data(combo).size(), after.size() + 1);
        // mid(3) drops "COM", so "COM12" gives 12; the "<Auto>" item at index 0 reads as port 0.
        QCOMPARE(SelectedPortNumber(list.combo),
                 combo.currentIndex() == 0 ? 0 : expected.mid(3).toInt());
    }

    void selectedPortsDeviceIsTheListsToolTip() {
        FakePorts ports({4, 6});
        // The dialog reads ports only from the fake; Create already rebuilds once, as the count at
        // 232 shows.
        CPelmoraDlg dlg(ports.Source());
        QVERIFY(dlg.Create());
        // Preferred port 6 selects COM6. The combo's own tooltip follows the current item and is
        // empty for "<Auto>" at index 0.
        dlg.RefreshPortList(&dlg.m_portCombo, 6, false);
        QComboBox &combo = *test::ComboOf(dlg.m_portCombo);
        QCOMPARE(combo.toolTip(), QString("/dev/fake6"));
        combo.setCurrentIndex(1);
        QCOMPARE(combo.toolTip(), QString("/dev/fake4"));
        combo.setCurrentIndex(0);
        QCOMPARE(combo.toolTip(), QString());
    }

    void burstOfNoticesGivesOneRebuildAfterTheLast() {
        FakePorts ports({3});
        CPelmoraDlg dlg(ports.Source());
        QVERIFY(dlg.Create());
        QCOMPARE(ports.rebuilds, 1);
        ports.present.insert(7);

        // The clock starts here, so lastRebuildMs and lastNoticeMs are measured from the same
        // origin.
        ports.clock.start();
        qint64 lastNoticeMs = 0;
        // Five notices 100 ms apart. No rebuild may happen among them, and the one rebuild must
        // come at least 500 ms after the last notice, not after the first.
        for (int i = 0; i < 5; ++i) {
            lastNoticeMs = ports.clock.elapsed();
            dlg.OnDeviceChange(0, 0);
            QTest::qWait(100);
        }
        QCOMPARE(ports.rebuilds, 1);
        // Waits up to three seconds for the delayed rebuild.
        QTRY_COMPARE_WITH_TIMEOUT(ports.rebuilds, 2, 3000);
        QVERIFY2(ports.lastRebuildMs - lastNoticeMs >= 500,
                 qPrintable(QString::number(ports.lastRebuildMs - lastNoticeMs)));
        // The delayed rebuild finds COM7 as a new port and selects it.
        QCOMPARE(test::ComboOf(dlg.m_portCombo)->currentText(), QString("COM7"));

        // If the delay repeated, a third rebuild would appear within these 700 ms.
        QTest::qWait(700); // the delay is one-shot
        QCOMPARE(ports.rebuilds, 2);
    }

    void otherTimerChangesNothing() {
        FakePorts ports({3});
        CPelmoraDlg dlg(ports.Source());
        QVERIFY(dlg.Create());
        ports.present.insert(7);
        // A timer id other than the port refresh one leaves the list as it was, although port 7 is
        // already present.
        dlg.OnTimer(CPelmoraDlg::PORT_REFRESH_TIMER + 1);
        QCOMPARE(ports.rebuilds, 1);
        QCOMPARE(Texts(*test::ComboOf(dlg.m_portCombo)), QStringList({"<Auto>", "COM3"}));
        // The port refresh timer id rebuilds at once and picks up COM7.
        dlg.OnTimer(CPelmoraDlg::PORT_REFRESH_TIMER);
        QCOMPARE(Texts(*test::ComboOf(dlg.m_portCombo)), QStringList({"<Auto>", "COM3", "COM7"}));
    }

    // A simulated instrument's link appears in the device directory and goes again; the list
    // follows through inotify.
    void followsTheDeviceDirectory() {
        QTemporaryDir deviceDir;
        QVERIFY(deviceDir.isValid());
        // The device directory points at an empty temporary folder, so only links the test makes
        // are seen.
        test::ScopedEnv env("PELMORA_DEVICE_DIR", deviceDir.path().toStdString());
        test::SimProcess sim;
        CPelmoraDlg dlg;
        QVERIFY(dlg.Create());
        QCOMPARE(Texts(*test::ComboOf(dlg.m_portCombo)), QStringList({"<Auto>"}));

        const std::string link = deviceDir.filePath("COM5").toStdString();
        // A link named COM5 to the simulated instrument's terminal; the list must notice it
        // without any call from the test, and select it as a new port.
        std::filesystem::create_symlink(sim.LinkPath(), link);
        QTRY_COMPARE_WITH_TIMEOUT(test::ComboOf(dlg.m_portCombo)->currentText(), QString("COM5"),
                                  3000);
        // The tooltip begins with the link's path in the device directory.
        QVERIFY(test::ComboOf(dlg.m_portCombo)->toolTip().startsWith(QString::fromStdString(link)));

        // Removing the link must empty the list again, down to "<Auto>".
        std::filesystem::remove(link);
        QTRY_COMPARE_WITH_TIMEOUT(Texts(*test::ComboOf(dlg.m_portCombo)), QStringList({"<Auto>"}),
                                  3000);
    }

    // A ports file's entries are listed with their URL and description as tooltip; the one
    // whose number a local device has too names both claims; a change of the file rebuilds the
    // list, whether an editor writes it in place or puts a new file in its place.
    void followsThePortsFile() {
        // The simulated instrument's device directory supplies a local COM5, which the ports file
        // below claims too.
        test::SimProcess sim({}, 5);
        const test::ScopedEnv devices("PELMORA_DEVICE_DIR", sim.DeviceDir());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string file = folder.filePath("ports").toStdString();
        // Each entry has a number, a URL and an optional free-text description; COM5 collides with
        // the local device.
        std::ofstream(file) << "COM5 rfc2217://127.0.0.1:4005 shadowed\n"
                               "COM9 rfc2217://127.0.0.1:4009 Bench 3 supply\n";
        const test::ScopedEnv portsFile("PELMORA_PORTS_FILE", file);
        CPelmoraDlg dlg;
        QVERIFY(dlg.Create());
        QComboBox &combo = *test::ComboOf(dlg.m_portCombo);
        QCOMPARE(Texts(combo), QStringList({"<Auto>", "COM5", "COM9"}));
        // A number claimed twice is still listed once, and its tooltip names the local link and
        // the file line with its URL.
        QCOMPARE(combo.itemData(1, Qt::ToolTipRole).toString(),
                 QString::fromStdString("COM5 is claimed twice: by the local device " +
                                        sim.LinkPath() + " and by line 1 of " + file +
                                        " (rfc2217://127.0.0.1:4005)"));
        // The description follows the URL after an em dash.
        QCOMPARE(combo.itemData(2, Qt::ToolTipRole).toString(),
                 QString("rfc2217://127.0.0.1:4009 \u2014 Bench 3 supply"));

        // An editor-style replace: a new file is renamed over the old one, so the watch must
        // survive the file being swapped, not only written.
        std::ofstream(file + ".new") << "COM9 rfc2217://127.0.0.1:4009 Bench 3 supply\n"
                                        "COM12 socket://127.0.0.1:4012\n";
        std::filesystem::rename(file + ".new", file);
        // COM12 is the one new number, so the rebuild selects it; COM5 stays because the local
        // device still has it.
        QTRY_COMPARE_WITH_TIMEOUT(combo.currentText(), QString("COM12"), 3000);
        QCOMPARE(Texts(combo), QStringList({"<Auto>", "COM5", "COM9", "COM12"}));
        // Without a description the tooltip is the URL alone.
        QCOMPARE(combo.itemData(3, Qt::ToolTipRole).toString(), QString("socket://127.0.0.1:4012"));

        // Rewritten in place with only a comment line: the file's entries go, and COM5 remains
        // from the local device alone.
        std::ofstream(file, std::ios::trunc) << "# none today\n";
        QTRY_COMPARE_WITH_TIMEOUT(Texts(combo), QStringList({"<Auto>", "COM5"}), 3000);
        // No longer claimed twice, COM5's tooltip is just the local device path again.
        QVERIFY(combo.itemData(1, Qt::ToolTipRole)
                    .toString()
                    .startsWith(QString::fromStdString(sim.LinkPath())));
    }

    // An adapter that a ports file line numbers by its serial number is listed by that number
    // alone, with its USB fields in the tooltip, and keeps it when it comes back on another node.
    void followsAnAdapterThatAPortsFileNumbers() {
        test::PseudoTerminal first;
        test::PseudoTerminal second;
        test::FakeUsbAdapters usb;
        // The adapter appears as COM33 on the first terminal; byId is its path by identity, which
        // the tooltip ends with.
        const std::string byId = usb.Add(33, 0, first.SlavePath(), "0403", "6001", "A12345");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string file = folder.filePath("ports").toStdString();
        // The entry names the adapter by its USB serial number rather than by a URL.
        std::ofstream(file) << "COM40 usb:A12345 Bench 3 driver\n";
        const test::ScopedEnv portsFile("PELMORA_PORTS_FILE", file);
        CPelmoraDlg dlg;
        QVERIFY(dlg.Create());
        QComboBox &combo = *test::ComboOf(dlg.m_portCombo);
        // Listed only as COM40; its own node number 33 gets no item.
        QCOMPARE(Texts(combo), QStringList({"<Auto>", "COM40"}));
        // The tooltip gives the node in the device directory, the file's description,
        // vendor:product, manufacturer, product, serial and the by-id path.
        QCOMPARE(combo.itemData(1, Qt::ToolTipRole).toString(),
                 QString::fromStdString(usb.DeviceDir() +
                                        "/COM33 \u2014 Bench 3 driver \u2014 USB 0403:6001, FTDI, "
                                        "FT232R USB UART, serial A12345, " +
                                        byId));

        // Unplugging removes COM40 from the list.
        usb.Unplug(33, 0);
        QTRY_COMPARE_WITH_TIMEOUT(Texts(combo), QStringList({"<Auto>"}), 3000);
        // The same serial comes back as COM34 on another terminal and is listed and selected as
        // COM40 again.
        usb.Add(34, 1, second.SlavePath(), "0403", "6001", "A12345");
        QTRY_COMPARE_WITH_TIMEOUT(combo.currentText(), QString("COM40"), 3000);
        QCOMPARE(Texts(combo), QStringList({"<Auto>", "COM40"}));
        QVERIFY(combo.itemData(1, Qt::ToolTipRole)
                    .toString()
                    .startsWith(QString::fromStdString(usb.DeviceDir() + "/COM34 ")));
    }

    // Reset on a number that a local device and a ports file both claim says so in a box and
    // opens neither.
    void aNumberClaimedTwiceIsNotReset() {
        test::SimProcess sim({}, 5);
        const test::ScopedEnv devices("PELMORA_DEVICE_DIR", sim.DeviceDir());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string file = folder.filePath("ports").toStdString();
        std::ofstream(file) << "# the lab\nCOM5 socket://127.0.0.1:4005\n";
        const test::ScopedEnv portsFile("PELMORA_PORTS_FILE", file);
        CPelmoraDlg dlg;
        QVERIFY(dlg.Create());
        QComboBox &combo = *test::ComboOf(dlg.m_portCombo);
        QCOMPARE(Texts(combo), QStringList({"<Auto>", "COM5"}));
        combo.setCurrentIndex(1);

        // The script answers the one expected message box with Ok and records its text.
        test::MessageBoxScript boxes({test::MessageBoxScript::Step{QMessageBox::Ok}});
        dlg.OnBnClickedReset();
        QCOMPARE(boxes.Texts(),
                 QStringList({QString::fromStdString(
                     "COM5 is claimed twice: by the local device " + sim.LinkPath() +
                     " and by line 2 of " + file +
                     " (socket://127.0.0.1:4005).\n\nNothing was reset. Give that line of the "
                     "ports file a number that no device has, or remove it, and choose the port "
                     "again.")}));
        // Neither claim was opened: the port stays closed and the instrument received nothing.
        QVERIFY(!dlg.m_comPort.IsOpen());
        QVERIFY(sim.Transcript().empty());
    }

private:
    // Created in init and reset in cleanup around each test function.
    std::unique_ptr<CPelmoraApp> m_app;
};

} // namespace pelmora

// The moc output is included here because the Q_OBJECT test class is defined in this source file.
QTEST_MAIN(pelmora::PortListTest)
#include "PortListTest.moc"
