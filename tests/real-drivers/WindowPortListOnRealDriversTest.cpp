// The window's port list on a real machine's /dev: it follows adapters that are unplugged and
// plugged in through the same inotify watch and 500 ms debounce as on a desktop, with udev
// adding its links and ownership to each new node.
#include "app/PelmoraApp.h"
#include "tests/gui/QtWidgets.h"
#include "tests/real-drivers/HostLink.h"
#include "tests/real-drivers/PluggedAdapter.h"
#include "ui/PelmoraDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <chrono>
#include <filesystem>

namespace pelmora {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using test::PluggedAdapter;

// Lets the window's event loop run until `condition` holds; false after `timeout`.
bool WaitWithEvents(const std::function<bool()> &condition, milliseconds timeout) {
    const auto deadline = steady_clock::now() + timeout;
    while (!condition()) {
        if (steady_clock::now() > deadline) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

QStringList Texts(const QComboBox &combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) {
        texts << combo.itemText(i);
    }
    return texts;
}

TEST(RealDriversWindow, ThePortListDropsAnUnpluggedAdapterAndSelectsAPluggedOne) {
    int argc = 1;
    char name[] = "real-driver-tests";
    char *argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    CPelmoraApp app;
    AfxWinInit(app);

    PluggedAdapter first("window-a", "PELMORA-WA");
    const QString firstCom = QString::fromStdString(first.Com());
    CPelmoraDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QComboBox &combo = *test::ComboOf(dlg.m_portCombo);
    ASSERT_TRUE(Texts(combo).contains(firstCom)) << Texts(combo).join(' ').toStdString();
    combo.setCurrentIndex(combo.findText(firstCom));

    // Unplugged while idle: gone from the list, and the selection with it.
    ASSERT_TRUE(first.Unplug());
    EXPECT_TRUE(
        WaitWithEvents([&] { return !Texts(combo).contains(firstCom); }, std::chrono::seconds(5)))
        << Texts(combo).join(' ').toStdString();
    EXPECT_EQ(combo.currentText(), "<Auto>");

    // Plugged in: listed and selected, once no notice has come for the debounce's 500 ms
    // (the node's own notice is the first; udev's links and ownership come after it).
    const std::string before = Texts(combo).join(' ').toStdString();
    const int countBefore = combo.count();
    PluggedAdapter second("window-b", "PELMORA-WB");
    const auto nodeSeen = steady_clock::now(); // the node exists once the adapter is up
    const QString secondCom = QString::fromStdString(second.Com());
    ASSERT_TRUE(
        WaitWithEvents([&] { return combo.currentText() == secondCom; }, std::chrono::seconds(5)))
        << before << " -> " << Texts(combo).join(' ').toStdString();
    const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - nodeSeen);
    std::cerr << "the new adapter was selected " << took.count() << " ms after its node came\n";
    RecordProperty("selected_ms_after_node", static_cast<int>(took.count()));
    // The node may have come up to one poll before it was seen, and a timer of Qt's may end a
    // little early; a list rebuilt at the first notice would be far below.
    EXPECT_GE(took, milliseconds(CPelmoraDlg::kPortRefreshDelayMs) - milliseconds(100));
    EXPECT_TRUE(combo.toolTip().startsWith(QString::fromStdString("/dev/" + second.Tty())))
        << combo.toolTip().toStdString();
    EXPECT_EQ(combo.count(), countBefore + 1);
}

} // namespace
} // namespace pelmora
