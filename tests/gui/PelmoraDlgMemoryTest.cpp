// The main dialog's memory members against the simulated instrument, and its formatted
// control texts.
#include "app/PelmoraApp.h"
#include "ui/PelmoraDlg.h"

#include "tests/gui/QtWidgets.h"
#include "tests/support/SimProcess.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace pelmora {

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

    void setsAControlTextFromAFormat() {
        CPelmoraDlg dlg;
        QVERIFY(dlg.Create());
        dlg.SetItemTextFormatted(IDC_FORCE, "%s %d", "Force", 2);
        QCOMPARE(test::ControlOf<QPushButton>(dlg, IDC_FORCE)->text(), QString("Force 2"));
        dlg.SetItemTextFormatted(4242, "%d", 1); // no such control: nothing happens
    }

private:
    std::unique_ptr<CPelmoraApp> m_app;
};

} // namespace pelmora

QTEST_MAIN(pelmora::PelmoraDlgMemoryTest)
#include "PelmoraDlgMemoryTest.moc"
