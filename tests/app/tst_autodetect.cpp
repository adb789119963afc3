#include "app/comm2.h"
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "fakemodule.h"
#include "rtu/codec.h"
#include "serial/ccomm.h"
#include "settings/settings.h"
#include "virtualtry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <memory>

// "自动查找" in the real window, against a module on the fake serial library: the monitor lines,
// the port panel's choices afterwards, and the window's own requests while a scan runs.
class TstAutoDetect : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void foundModuleIsChosen_data();
    void foundModuleIsChosen();
    void noModuleLeavesChoicesAndTimer();
    void requestsRefusedWhileScanning();
    void replyTimerLeftToTheScan();
    void closingStopsTheScan();

private:
    std::unique_ptr<frmMain> makeWindow();
    template <class T> T *get(const char *name)
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    void click(const char *name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    QString monitor() { return get<QPlainTextEdit>("txtMonitor")->toPlainText(); }
    void startScan();
    // The scan's last line: "检测完成!", after a find with the line it chose.
    bool scanDone()
    {
        const QStringList lines = monitor().split(u'\n', Qt::SkipEmptyParts);
        return !lines.isEmpty() && lines.last().startsWith(QStringLiteral("检测完成!"));
    }

    FakeTick m_tick; // read off the virtual clock
    std::unique_ptr<ModulePComm> m_lib;
    std::unique_ptr<frmMain> m_window;
    QString m_intro; // the monitor's text before the scan
    QList<ShownMessage> m_messages;
};

namespace {

QString startLine(int port, int rate)
{
    return QStringLiteral("开始检测: COM-%1, 波特率 = %2\n").arg(port).arg(rate);
}

QString endLine(int port, int rate, bool ok)
{
    return QStringLiteral("完成检测: COM-%1, 波特率 = %2, %3\n")
        .arg(port)
        .arg(rate)
        .arg(ok ? "通讯正常" : "通讯超时");
}

} // namespace

void TstAutoDetect::init()
{
    m_messages.clear();
    SetMessageHook([this](const ShownMessage &m) { m_messages << m; });
    Settings::Open()->clear();
    VirtualClock::instance()->setTick(&m_tick);
    m_lib = std::make_unique<ModulePComm>(m_tick);
}

void TstAutoDetect::cleanup()
{
    m_window.reset();
    m_lib.reset();
    SetMessageHook({});
    VirtualClock::instance()->setTick(nullptr);
}

std::unique_ptr<frmMain> TstAutoDetect::makeWindow()
{
    auto w = std::make_unique<frmMain>(*m_lib, m_tick);
    w->show();
    return w;
}

void TstAutoDetect::startScan()
{
    auto *command1 = get<QPushButton>("Command1");
    command1->show(); // hidden in the window as built; --autodetect shows it
    m_intro = monitor();
    click("Command1");
    QVERIFY(!command1->isEnabled());
    QVERIFY(m_window->oAC() && m_window->oAC()->Running());
    QCOMPARE(m_window->DataCase, -1);
}

void TstAutoDetect::foundModuleIsChosen_data()
{
    QTest::addColumn<QSet<int>>("atLoad"); // the ports that opened when the window loaded
    QTest::addColumn<int>("modulePort");
    QTest::addColumn<QStringList>("listAfter");
    QTest::newRow("port in the list") << QSet<int>{1, 3} << 1 << QStringList{"COM1", "COM3"};
    QTest::newRow("port added to the list") << QSet<int>{3, 7} << 5 << QStringList{"COM3", "COM5", "COM7"};
}

void TstAutoDetect::foundModuleIsChosen()
{
    QFETCH(QSet<int>, atLoad);
    QFETCH(int, modulePort);
    QFETCH(QStringList, listAfter);
    m_lib->present = atLoad;
    m_window = makeWindow();
    get<QComboBox>("Combt")->setCurrentText("9600");
    get<QLineEdit>("CH1")->setText("25.3");
    get<QLineEdit>("just1")->setText("1.5");
    get<QLineEdit>("fhGPRSaddr")->setText("7");
    get<QComboBox>("bt")->setCurrentIndex(5);
    // A line the probe does not run at: the find brings the panel back to 8 N 1.
    get<QComboBox>("StopBit")->setCurrentText("2");
    get<QComboBox>("Parity")->setCurrentText("Even");
    // Only the module's port is there now; the ports before it cannot be opened.
    m_lib->present = {modulePort};
    m_lib->port = modulePort;
    m_lib->rate = 300;
    startScan();
    // The fields the scan never fills are blanked; the baud list shows its first "不支持".
    for (const char *name : {"CH1", "just1", "fhGPRSaddr"})
        QCOMPARE(get<QLineEdit>(name)->text(), QString(" "));
    QCOMPARE(get<QComboBox>("bt")->currentIndex(), 0);
    VTRY_VERIFY_WITH_TIMEOUT(scanDone(), 10000);

    QString expected = m_intro;
    for (int p = 1; p < modulePort; ++p)
        expected += startLine(p, 300) + endLine(p, 300, false);
    expected +=
        startLine(modulePort, 300) + "收到: \n    " + GetHEXString(ModulePComm::ProbeAnswer()) + "\n" +
        endLine(modulePort, 300, true) +
        QStringLiteral("检测完成! 已选择 COM-%1, 波特率 = 300, 停止位 = 1, 校验 = None\n").arg(modulePort);
    QCOMPARE(monitor(), expected); // the probe itself is never echoed
    auto *comboPort = get<QComboBox>("ComboPort");
    QStringList items;
    for (int i = 0; i < comboPort->count(); ++i)
        items << comboPort->itemText(i);
    QCOMPARE(items, listAfter);
    QCOMPARE(comboPort->currentText(), QStringLiteral("COM%1").arg(modulePort));
    // Like the entries made at load, it names its device.
    QVERIFY(comboPort->currentData(Qt::ToolTipRole).toString().startsWith("/dev/"));
    QCOMPARE(get<QComboBox>("Combt")->currentText(), QString("300"));
    QCOMPARE(get<QComboBox>("StopBit")->currentText(), QString("1"));
    QCOMPARE(get<QComboBox>("Parity")->currentText(), QString("None"));
    QVERIFY(get<QPushButton>("Command1")->isEnabled());
    QVERIFY(!m_window->oComm()->PortOpen());
    QVERIFY(m_lib->open.isEmpty());
    QCOMPARE(m_window->DataCase, -1);
    QCOMPARE(m_window->Timer1().interval(), 300);
    QVERIFY(m_messages.isEmpty());
}

void TstAutoDetect::noModuleLeavesChoicesAndTimer()
{
    m_lib->present = {1, 3};
    m_window = makeWindow();
    get<QComboBox>("ComboPort")->setCurrentIndex(1);
    get<QComboBox>("Combt")->setCurrentText("9600");
    m_lib->present.clear(); // no port opens during the scan: one attempt each
    startScan();
    VTRY_VERIFY_WITH_TIMEOUT(scanDone(), 10000);
    QString expected = m_intro;
    for (int p = 1; p <= 16; ++p)
        expected += startLine(p, 300) + endLine(p, 300, false);
    QCOMPARE(monitor(), expected + "检测完成!\n");
    QCOMPARE(get<QComboBox>("ComboPort")->currentText(), QString("COM3"));
    QCOMPARE(get<QComboBox>("Combt")->currentText(), QString("9600"));
    QVERIFY(get<QPushButton>("Command1")->isEnabled());
    QCOMPARE(m_window->DataCase, -1);
    QVERIFY(!m_window->Timer1().isActive());
    QCOMPARE(m_window->Timer1().interval(), 300);

    // The next ordinary read goes out and is decoded as before the scan.
    m_lib->present = {1, 3};
    click("cmdOpenPort");
    QVERIFY(m_window->oComm()->PortOpen());
    get<QLineEdit>("Slaveaddr")->setText("1");
    click("Command8");
    QCOMPARE(m_window->DataCase, 2);
    m_lib->toRead = WithCRC(QByteArray::fromHex("010302 00FD"));
    VTRY_COMPARE(get<QLineEdit>("CH1")->text(), QString("25.3"));
}

void TstAutoDetect::requestsRefusedWhileScanning()
{
    m_lib->present = {1};
    m_window = makeWindow();
    startScan();
    VTRY_VERIFY(monitor().endsWith(startLine(1, 300)));
    const QString during = monitor();
    const QByteArray written = m_lib->written;

    click("Command8");                                      // a read of the window
    m_window->SendCmd(QByteArray::fromHex("0003010B0001")); // as the second-port window sends
    click("cmdOpenPort");                                   // the port the scan drives
    QCOMPARE(m_messages.size(), 3);
    for (const ShownMessage &m : m_messages) {
        QCOMPARE(m.text, QString("正在自动查找，请稍候!"));
        QCOMPARE(m.icon, MsgIcon::Information);
    }
    QCOMPARE(m_window->DataCase, -1);
    QCOMPARE(m_lib->written, written);
    QCOMPARE(monitor(), during);
    QVERIFY(m_window->oAC()->Running());
}

void TstAutoDetect::replyTimerLeftToTheScan()
{
    m_lib->present = {1};
    m_window = makeWindow();
    startScan();
    VTRY_VERIFY(monitor().endsWith(startLine(1, 300)));
    QTimer &timer1 = m_window->Timer1();
    QVERIFY(timer1.isActive());
    const int interval = timer1.interval();
    // The window's handler alone gets this tick, as if it ran after the scan's: it must leave
    // the timer as the scan set it.
    QObject::disconnect(&timer1, nullptr, m_window->oAC(), nullptr);
    QVERIFY(QMetaObject::invokeMethod(&timer1, "timeout"));
    QVERIFY(timer1.isActive());
    QCOMPARE(timer1.interval(), interval);
}

void TstAutoDetect::closingStopsTheScan()
{
    m_lib->present = {1};
    m_lib->port = 1;
    m_lib->rate = 300;
    m_lib->turnaroundMs = 200; // not due before the window closes: the scan is still waiting on it
    m_window = makeWindow();
    startScan();
    VTRY_VERIFY(monitor().endsWith(startLine(1, 300)));
    QVERIFY(m_window->close());
    QVERIFY(m_lib->open.isEmpty());
    QVERIFY(!m_window->Timer1().isActive());
    // Nothing is left to drive the scan on.
    QVERIFY(!m_window->oAC());
    QVERIFY(!m_window->oComm());
}

// The scan's time-outs and the window's timers run in virtual time.
VIRTUAL_QTEST_MAIN(TstAutoDetect)

#include "tst_autodetect.moc"
