// The main dialog's memory members against the simulated instrument, and its formatted
// control texts.
#include "app/PelmoraApp.h"
#include "ui/PelmoraDlg.h"

#include "tests/gui/QtWidgets.h"
#include "tests/support/SimProcess.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

namespace pelmora {

namespace {

// The texts of the dialog's labels and buttons, in their order.
QStringList ControlTexts(const CPelmoraDlg &dlg) {
    QStringList texts;
    for (const QWidget *child : test::WindowOf(dlg)->findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(child)) {
            texts << label->text();
        } else if (const auto *button = qobject_cast<const QPushButton *>(child)) {
            texts << button->text();
        }
    }
    return texts;
}

} // namespace

class PelmoraDlgMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_app = std::make_unique<CPelmoraApp>(); }
    void cleanup() { m_app.reset(); }

    void readsAndWritesThroughThePort() {
        test::SimProcess sim;
        CPelmoraDlg dlg;
        QVERIFY(dlg.m_comPort.Open(sim.LinkPath().c_str(), 38400));

        QVERIFY(dlg.MemWriteShort(300, false, -2));
        short value = 0;
        QVERIFY(dlg.MemReadShort(300, false, value));
        QCOMPARE(value, short(-2));

        std::string reply;
        QVERIFY(dlg.QueryFormatted(reply, "!!READ %d, %d, %d\r", 300, 2, 1));
        QCOMPARE(QString::fromStdString(reply), QString("FEFF"));
        QCOMPARE(CPelmoraDlg::HexByteValue("7f"), 0x7f);

        dlg.m_comPort.Close();
        QVERIFY(!dlg.MemWriteByte(300, false, 1)); // nothing can reach a closed port
        QVERIFY(!dlg.MemReadByte(300, false, reinterpret_cast<unsigned char &>(value)));
        QCOMPARE(value, short(-2));
    }

    // The control holds the formatted text whole, however long; an id that names no control
    // changes no control's text.
    void setsAControlTextFromAFormat() {
        CPelmoraDlg dlg;
        QVERIFY(dlg.Create());
        const auto *force = test::ControlOf<QPushButton>(dlg, IDC_FORCE);
        dlg.SetItemTextFormatted(IDC_FORCE, "%s %d %05.1f %x", "Force", -2, 3.14159, 255u);
        QCOMPARE(force->text(), QString("Force -2 003.1 ff"));
        const std::string longText(3000, 'x');
        dlg.SetItemTextFormatted(IDC_FORCE, "<%s>", longText.c_str());
        QCOMPARE(force->text(), QString::fromStdString("<" + longText + ">"));

        const QStringList before = ControlTexts(dlg);
        dlg.SetItemTextFormatted(4242, "%d", 1);
        QCOMPARE(ControlTexts(dlg), before);
    }

private:
    std::unique_ptr<CPelmoraApp> m_app;
};

} // namespace pelmora

QTEST_MAIN(pelmora::PelmoraDlgMemoryTest)
#include "PelmoraDlgMemoryTest.moc"
