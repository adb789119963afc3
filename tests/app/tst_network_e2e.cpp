#include "app/bustools.h"
#include "app/comm2.h"
#include "app/configdialogs.h"
#include "app/frmmain.h"
#include "app/mainmenu.h"
#include "app/msgbox.h"
#include "app/portline.h"
#include "channel/channel.h"
#include "regmap/regmap.h"
#include "rtu/codec.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "settings/settings.h"
#include "simprocess.h"
#include "trend/trendwindow.h"
#include "windowcontrols.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The window over a COM number mapped to a network address, against the simulated module on
// 127.0.0.1: the port is listed, opened and closed like a serial one, and the module operations
// go through the gateway's connection.
class TstNetworkE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listedWithItsAddress();
    void readsAndWritesOneValueOfEachGroup_data();
    void readsAndWritesOneValueOfEachGroup();
    void rtuOverTcpReads();
    void decodingReadsPastTheHeader();
    void refusedConnectToldOnce();
    void closeAndOpenAgain();
    void trendPollsAndTheFiguresCount();
    void backupIsTheDumpAndRestoresThroughTheGateway();
    void secondPortThroughTheGateway();
    void gatewaySilenceToldByName_data();
    void gatewaySilenceToldByName();
    void lineSettingsWriteAsksFirst();
    void dropMidTrendToldOnceAndValuesResume();
    void autoDetectTriesANetworkPortOnce();
    void autoDetectTellsARefusedConnect();

private:
    static constexpr int NetPort = 5;

    template <class T> T *get(const char *name)
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    void click(const char *name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    QString monitor() { return get<QPlainTextEdit>("txtMonitor")->toPlainText(); }
    QString shown(const QString &control);
    void enter(const QString &control, const QString &value);
    // A window whose only port is COM5 = `address`.
    void startWindow(const QString &address);
    // The module (as `reach`) and the window, COM5 open and connected, station 1.
    void startModule(SimProcess::Reach reach);
    bool connected() { return m_window->line()->network() && m_window->line()->channel().isOpen(); }

    QString address() const { return "tcp://" + m_sim->address(); }

    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<QtPComm> m_lib;
    std::unique_ptr<frmMain> m_window;
    SystemTick m_tick;
    QList<ShownMessage> m_messages;
};

void TstNetworkE2E::initTestCase()
{
    if (SimProcess::program().isEmpty()) QSKIP("the simulated module is not built (KV7310SIM unset)");
}

void TstNetworkE2E::init()
{
    m_messages.clear();
    SetMessageHook([this](const ShownMessage &m) { m_messages << m; });
    Settings::Open()->clear();
}

void TstNetworkE2E::cleanup()
{
    SetConfirmAnswer(true);
    m_window.reset();
    m_lib.reset();
    m_sim.reset();
    SetMessageHook({});
}

void TstNetworkE2E::startWindow(const QString &address)
{
    m_window.reset();
    PortMap map;
    for (int p = 1; p <= 100; ++p)
        map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
    map.setOverride(NetPort, address);
    m_lib = std::make_unique<QtPComm>(map);
    MainOptions options;
    options.ports = map;
    m_window = std::make_unique<frmMain>(*m_lib, m_tick, options);
    m_window->show();
}

void TstNetworkE2E::startModule(SimProcess::Reach reach)
{
    m_sim = std::make_unique<SimProcess>();
    QVERIFY2(m_sim->start({"--freeze"}, reach), qPrintable(m_sim->error()));
    const QString scheme = reach == SimProcess::Reach::Tcp ? "tcp://" : "rtu+tcp://";
    startWindow(scheme + m_sim->address());
    QCOMPARE(get<QComboBox>("ComboPort")->currentText(), QString("COM5"));
    get<QComboBox>("Combt")->setCurrentText("9600");
    click("cmdOpenPort");
    QTRY_VERIFY(connected());
    get<QLineEdit>("Slaveaddr")->setText("1");
}

QString TstNetworkE2E::shown(const QString &control)
{
    return WindowControls::Shown(*m_window, control);
}

void TstNetworkE2E::enter(const QString &control, const QString &value)
{
    WindowControls::Enter(*m_window, control, value);
}

void TstNetworkE2E::listedWithItsAddress()
{
    startWindow("tcp://127.0.0.1:1502");
    auto *ports = get<QComboBox>("ComboPort");
    QCOMPARE(ports->count(), 1); // no serial device answers here
    QCOMPARE(ports->itemText(0), QString("COM5"));
    QCOMPARE(ports->itemData(0, Qt::ToolTipRole).toString(), QString("tcp://127.0.0.1:1502"));
    QVERIFY(m_messages.isEmpty()); // "未发现串口!" is not said while a port is offered
}

void TstNetworkE2E::readsAndWritesOneValueOfEachGroup_data()
{
    QTest::addColumn<QStringList>("setup");   // module commands
    QTest::addColumn<QStringList>("entered"); // control=text or list=#index, before the write
    QTest::addColumn<QString>("write");       // empty: a read only
    QTest::addColumn<QString>("read");
    QTest::addColumn<QStringList>("stored"); // REG=value the module holds after the write
    QTest::addColumn<QString>("shown");      // control=text after the read
    QTest::addColumn<int>("questions");      // the write's confirmation
    auto row = [](const char *name, QStringList setup, QStringList entered, const char *write,
                  const char *read, QStringList stored, const char *shown, int questions) {
        QTest::newRow(name) << setup << entered << QString(write) << QString(read) << stored
                            << QString::fromUtf8(shown) << questions;
    };
    row("measurements: CH1", {"set 0028=253"}, {}, "", "Command8", {}, "CH1=25.3", 0);
    row("input: sensor type K", {}, {"Array_type=#2"}, "Command26", "Command27", {"00DC=16"}, "Array_type=K",
        0);
    row("calibration: offset 2", {}, {"just2=-0.5"}, "Command13", "Command14", {"02F9=65531"}, "just2=-0.5",
        0);
    row("communication: stop bits", {}, {"usart_stop=#2"}, "Command64", "Command65", {}, "usart_stop=2.0", 1);
}

void TstNetworkE2E::readsAndWritesOneValueOfEachGroup()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, entered);
    QFETCH(QString, write);
    QFETCH(QString, read);
    QFETCH(QStringList, stored);
    QFETCH(QString, shown);
    QFETCH(int, questions);
    startModule(SimProcess::Reach::Tcp);
    for (const QString &c : setup)
        QVERIFY2(m_sim->command(c), qPrintable(m_sim->error()));
    for (const QString &e : entered)
        enter(e.section('=', 0, 0), e.section('=', 1));
    if (!write.isEmpty()) {
        click(write.toLatin1().constData());
        QTRY_COMPARE(int(monitor().count("接收: ")), 1);
        for (const QString &s : stored) {
            QVERIFY(m_sim->command("get " + s.section('=', 0, 0)));
            QCOMPARE(m_sim->lastLines().value(0), s);
        }
        for (const QString &e : entered)
            if (get<QLineEdit>(e.section('=', 0, 0).toLatin1().constData())) enter(e.section('=', 0, 0), "9");
    }
    click(read.toLatin1().constData());
    QTRY_COMPARE(this->shown(shown.section('=', 0, 0)), shown.section('=', 1));
    // The monitor shows the frames as they went, header first: transaction id, protocol 0,
    // length, unit 1, and no CRC.
    QVERIFY2(monitor().contains(QRegularExpression("发送: \\n00 0[12] 00 00 00 06 01 ")),
             qPrintable(monitor()));
    QVERIFY2(monitor().contains(QRegularExpression("接收: \\n00 0[12] 00 00 00 [0-9A-F]{2} 01 ")),
             qPrintable(monitor()));
    QVERIFY2(!monitor().contains("无应答") && !monitor().contains("异常"), qPrintable(monitor()));
    QCOMPARE(m_messages.size(), questions);
    for (const ShownMessage &m : m_messages)
        QCOMPARE(m.icon, MsgIcon::Question);
}

void TstNetworkE2E::rtuOverTcpReads()
{
    startModule(SimProcess::Reach::RtuTcp);
    QVERIFY(m_sim->command("set 0029=-17"));
    click("Command9");
    QTRY_COMPARE(get<QLineEdit>("CH2")->text(), QString("-1.7"));
    // The RTU frame itself, its CRC included.
    QVERIFY2(monitor().contains(GetHEXString(WithCRC(QByteArray::fromHex("010300290001")))),
             qPrintable(monitor()));
    QVERIFY(m_messages.isEmpty());
}

// 显示解析 finds the PDU behind the MBAP header the monitor shows.
void TstNetworkE2E::decodingReadsPastTheHeader()
{
    startModule(SimProcess::Reach::Tcp);
    QVERIFY(m_sim->command("set 0028=253"));
    m_window->findChild<QAction *>("mnuDecode")->trigger();
    click("Command8");
    QTRY_VERIFY2(monitor().endsWith(QStringLiteral("\n解析: CH1=25.3\n")), qPrintable(monitor()));
    QVERIFY2(monitor().contains(QStringLiteral("\n解析: 读 CH1\n接收: ")), qPrintable(monitor()));
}

void TstNetworkE2E::refusedConnectToldOnce()
{
    // A port nothing listens on: taken from the system, then given back.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort());
    server.close();
    startWindow(address);
    click("cmdOpenPort");
    QTRY_COMPARE(m_messages.size(), 1);
    const QString text = m_messages[0].text;
    QVERIFY2(text.contains(address) && text.count("127.0.0.1") == 1, qPrintable(text));
    QVERIFY2(text.contains("连接被拒绝"), qPrintable(text));
    // The panel is closed again and lets the user choose anew.
    QVERIFY(get<QPushButton>("cmdOpenPort")->isEnabled());
    QVERIFY(!get<QPushButton>("cmdClosePort")->isEnabled());
    QVERIFY(get<QComboBox>("Combt")->isEnabled());
    QVERIFY(!m_window->line()->network());
    // The connection is gone with the channel: what is still queued tells nothing more.
    QCoreApplication::processEvents();
    QCOMPARE(m_messages.size(), 1);
}

void TstNetworkE2E::closeAndOpenAgain()
{
    startModule(SimProcess::Reach::Tcp);
    QVERIFY(!get<QPushButton>("cmdOpenPort")->isEnabled());
    QVERIFY(!get<QComboBox>("Combt")->isEnabled());
    click("cmdClosePort");
    QVERIFY(!m_window->line()->portOpen());
    QVERIFY(get<QPushButton>("cmdOpenPort")->isEnabled());
    // Closed, the window refuses a read as for a serial port.
    click("Command8");
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("串口未打开!"));
    m_messages.clear();
    QVERIFY(m_sim->command("set 0028=99"));
    click("cmdOpenPort");
    QTRY_VERIFY(connected());
    click("Command8");
    QTRY_COMPARE(get<QLineEdit>("CH1")->text(), QString("9.9"));
    QVERIFY(m_messages.isEmpty());
}

void TstNetworkE2E::trendPollsAndTheFiguresCount()
{
    startModule(SimProcess::Reach::Tcp);
    QVERIFY(m_sim->command("set 0028=253"));
    m_window->menu()->trend()->trigger();
    Trend::TrendWindow *trend = m_window->trend();
    QVERIFY(trend && trend->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(trend->store().size() >= 2, 10000);
    QCOMPARE(trend->store().status(0), Trend::RowStatus::Ok);
    QCOMPARE(*trend->store().value(0, 0), 25.3);
    // 通讯统计 counts the connection's requests under its address.
    const BusStats::Row row = m_window->bus()->watch().stats().rowFor(address(), 1);
    QVERIFY2(row.sent >= 2 && row.answered >= 2 && row.noReply == 0,
             qPrintable(m_window->bus()->watch().stats().text()));
    trend->close();
    QVERIFY(m_messages.isEmpty());
}

void TstNetworkE2E::backupIsTheDumpAndRestoresThroughTheGateway()
{
    if (qEnvironmentVariable("KV7310CTL").isEmpty()) QSKIP("kv7310ctl is not built");
    startModule(SimProcess::Reach::Tcp);
    QVERIFY(m_sim->command("set 02F8=15"));
    const QString file = m_dir.filePath("net.json");
    BackupDialog *backup = m_window->backupTo(file);
    QVERIFY(backup);
    QSignalSpy done(backup, &BackupDialog::done);
    QVERIFY(done.wait(30000));
    QCOMPARE(done.first().first().toBool(), true);
    // Restored through the same connection: the one value changed since is written back.
    QVERIFY(m_sim->command("set 02F8=0"));
    RestoreDialog *restore = m_window->restoreFrom(file);
    QVERIFY(restore);
    QSignalSpy compared(restore, &RestoreDialog::compared);
    QVERIFY(compared.wait(30000));
    auto *table = restore->findChild<QTableWidget *>("tblDifferences");
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QString("偏移值 CH1 (offset1)"));
    QSignalSpy written(restore, &RestoreDialog::written);
    QTest::mouseClick(restore->findChild<QPushButton *>("cmdWrite"), Qt::LeftButton);
    QVERIFY(written.wait(30000));
    QCOMPARE(table->item(0, 3)->text(), QString("已写入"));
    restore->close();
    QVERIFY(m_sim->command("get 02F8"));
    QCOMPARE(m_sim->lastLines().value(0), QString("02F8=15"));
    click("cmdClosePort");
    QProcess ctl;
    const QString ctlFile = m_dir.filePath("net-ctl.json");
    ctl.start(qEnvironmentVariable("KV7310CTL"),
              {"dump", ctlFile, "--port", address(), "--baud", "9600", "--station", "1"});
    QVERIFY(ctl.waitForFinished(30000));
    QCOMPARE(ctl.exitCode(), 0);
    QFile a(file), b(ctlFile);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray window = a.readAll();
    QCOMPARE(window, b.readAll());
    QVERIFY(window.contains("\"offset1\": 1.5"));
}

// COMM2 asks station 00: unit 0 over Modbus TCP, answered by the module; its writes await none.
void TstNetworkE2E::secondPortThroughTheGateway()
{
    startModule(SimProcess::Reach::Tcp);
    QVERIFY(m_sim->command("set 010B=8"));
    click("Command33");
    COMM2 *second = m_window->comm2();
    QVERIFY(second);
    second->findChild<QPushButton *>("Command7")->click();
    QTRY_COMPARE(second->findChild<QComboBox *>("COMM2")->currentText(), QString("43000"));
    QVERIFY2(monitor().contains(QRegularExpression("发送: \\n00 0[0-9A-F] 00 00 00 06 00 03 01 0B 00 01")),
             qPrintable(monitor()));
    second->findChild<QComboBox *>("usart2_stop")->setCurrentText("2.0");
    second->findChild<QPushButton *>("Command64")->click();
    QTRY_VERIFY(m_sim->command("get 010C") && m_sim->lastLines() == QStringList{"010C=2"});
    QVERIFY2(!monitor().contains("无应答"), qPrintable(monitor()));
    QVERIFY(m_messages.isEmpty());
}

void TstNetworkE2E::gatewaySilenceToldByName_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("0A") << "gateway:0A"
                        << "模块无应答 (网关: 0A 不可用网关路径)";
    QTest::newRow("0B") << "gateway:0B"
                        << "模块无应答 (网关: 0B 网关目标设备响应失败)";
}

// A gateway whose module is missing answers in its stead: the module's silence, by the code's name.
void TstNetworkE2E::gatewaySilenceToldByName()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    startModule(SimProcess::Reach::Tcp);
    QVERIFY(m_sim->command("fault " + fault));
    click("Command8");
    QTRY_VERIFY2(monitor().contains(told), qPrintable(monitor()));
    QCOMPARE(get<QLineEdit>("CH1")->text(), QString(" "));
    QVERIFY(!monitor().contains("从站返回异常"));
    QVERIFY(m_messages.isEmpty());
    // A write that never reached the module says so in its box.
    get<QLineEdit>("just2")->setText("1");
    click("Command13");
    QTRY_COMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].text.endsWith(": " + told), qPrintable(m_messages[0].text));
    const BusStats::Row row = m_window->bus()->watch().stats().rowFor(address(), 1);
    QCOMPARE(row.noReply, 2); // counted as silence, not as refusals
}

// Over a gateway the module's new line settings cut it off unless the gateway follows: asked first.
void TstNetworkE2E::lineSettingsWriteAsksFirst()
{
    startModule(SimProcess::Reach::Tcp);
    get<QComboBox>("bt")->setCurrentText("19200");
    SetConfirmAnswer(false);
    click("Command6");
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].icon, MsgIcon::Question);
    QVERIFY2(m_messages[0].text.contains(address()) && m_messages[0].text.contains("网关的串口"),
             qPrintable(m_messages[0].text));
    // A request goes out at once on a connection: declined, none went.
    QCoreApplication::processEvents();
    QVERIFY2(!monitor().contains("发送"), qPrintable(monitor()));
    SetConfirmAnswer(true);
    click("Command6");
    QTRY_COMPARE(int(monitor().count("接收: ")), 1);
    QVERIFY(m_sim->command("get 001F"));
    QCOMPARE(m_sim->lastLines().value(0), QString("001F=") + QString::number(RegMap::BaudCodeOf(19200)));
    // Other writes ask nothing.
    m_messages.clear();
    get<QLineEdit>("just1")->setText("0.5");
    click("Command12");
    QTRY_COMPARE(int(monitor().count("接收: ")), 2);
    QVERIFY(m_messages.isEmpty());
}

// The gateway reboots while the trend polls: one notice, the polls keep their pace (no burst of
// what waited), and the values come again over a new connection.
void TstNetworkE2E::dropMidTrendToldOnceAndValuesResume()
{
    startModule(SimProcess::Reach::Tcp);
    QVERIFY(m_sim->command("set 0028=253"));
    QList<qint64> writes;
    connect(&m_window->line()->channel(), &Channel::written, this,
            [&writes](const QByteArray &, qint64 at) { writes << at; });
    m_window->menu()->trend()->trigger();
    Trend::TrendWindow *trend = m_window->trend();
    const Trend::SampleStore &store = trend->store();
    QTRY_VERIFY_WITH_TIMEOUT(store.size() >= 2, 10000);
    // A poll on its way, its answer 400 ms off, when the connection goes.
    QVERIFY(m_sim->command("fault late:400"));
    const qsizetype before = writes.size();
    QTRY_VERIFY_WITH_TIMEOUT(writes.size() > before, 10000);
    const std::size_t dropAt = store.size();
    QVERIFY(m_sim->command("drop"));
    QVERIFY(m_sim->command("fault none"));
    QTRY_VERIFY_WITH_TIMEOUT(monitor().contains("的连接已断开"), 10000);
    const qsizetype writesAt = writes.size();
    // The awaited poll ends unanswered; then values again, over a new connection.
    QTRY_VERIFY_WITH_TIMEOUT(store.size() > dropAt, 10000);
    QCOMPARE(store.status(dropAt), Trend::RowStatus::NoReply);
    QTRY_VERIFY_WITH_TIMEOUT(
        writes.size() >= writesAt + 3 && store.status(store.size() - 1) == Trend::RowStatus::Ok, 30000);
    QCOMPARE(*store.value(store.size() - 1, 0), 25.3);
    QVERIFY(monitor().contains("已重新连接"));
    QCOMPARE(int(monitor().count("的连接已断开")), 1);
    QVERIFY(!monitor().contains("串口已断开"));
    QVERIFY(m_window->line()->portOpen());
    QVERIFY(m_messages.isEmpty());
    // The polls after the drop went one by one, never in a burst.
    for (qsizetype i = writesAt + 1; i < writes.size(); ++i)
        QVERIFY2(writes[i] - writes[i - 1] >= 200'000,
                 qPrintable(QString::number(writes[i] - writes[i - 1])));
    trend->close();
}

// 自动查找 sweeps the serial ports' rates, but a network port gets its probe once.
void TstNetworkE2E::autoDetectTriesANetworkPortOnce()
{
    m_sim = std::make_unique<SimProcess>();
    QVERIFY2(m_sim->start({"--freeze"}, SimProcess::Reach::Tcp), qPrintable(m_sim->error()));
    startWindow(address());
    get<QComboBox>("ComboPort")->setCurrentIndex(-1);
    m_window->menu()->autoDetect()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(monitor().contains("检测完成!"), 30000);
    const QString log = monitor();
    const QString com5 = QStringLiteral("COM-5 (%1)").arg(address());
    QVERIFY2(log.contains(QRegularExpression("COM-5 为网络端口 " + QRegularExpression::escape(address()) +
                                             ": 只探测一次, 不扫描波特率 \\(跳过 \\d+~\\d+\\)")),
             qPrintable(log));
    QCOMPARE(int(log.count("开始检测: " + com5)), 1);
    QVERIFY2(log.contains("完成检测: " + com5 + ", 通讯正常"), qPrintable(log));
    QVERIFY2(log.contains("检测完成! 已选择 " + com5), qPrintable(log));
    QVERIFY(!log.contains("COM-5, 波特率"));
    QVERIFY(log.contains("COM-1, 波特率 = ")); // the serial ports as before
    QCOMPARE(get<QComboBox>("ComboPort")->currentText(), QString("COM5"));
    QVERIFY(m_messages.isEmpty());
    // What it found opens and answers.
    QVERIFY(m_sim->command("set 0028=253"));
    click("cmdOpenPort");
    QTRY_VERIFY(connected());
    get<QLineEdit>("Slaveaddr")->setText("1");
    click("Command8");
    QTRY_COMPARE(get<QLineEdit>("CH1")->text(), QString("25.3"));
}

void TstNetworkE2E::autoDetectTellsARefusedConnect()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort());
    server.close();
    startWindow(address);
    m_window->menu()->autoDetect()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(monitor().contains("检测完成!"), 30000);
    const QString log = monitor();
    QCOMPARE(int(log.count("无法连接 " + address + ": 连接被拒绝")), 1);
    QVERIFY2(log.contains(QStringLiteral("完成检测: COM-5 (%1), 通讯超时").arg(address)), qPrintable(log));
    QVERIFY(m_messages.isEmpty());
}

QTEST_MAIN(TstNetworkE2E)
#include "tst_network_e2e.moc"
