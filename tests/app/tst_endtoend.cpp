#include "app/bustools.h"
#include "app/comm2.h"
#include "app/frmmain.h"
#include "app/msgbox.h"
#include "rtu/codec.h"
#include "serial/ccomm.h"
#include "serial/portmap.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"
#include "settings/settings.h"
#include "simprocess.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The real window and channel on a pseudo-terminal, against the simulated module: a click goes
// to the wire, the module answers, and the answer lands in the field.
class TstEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reads_data();
    void reads();
    void readAllShowsEightValuesAndBothFrames();
    void rawAdReadsInAllLayouts_data();
    void rawAdReadsInAllLayouts();
    void faults_data();
    void faults();
    void lateReplyGoesToItsOwnBox();
    void wrongLineSettingsGetNoAnswer();
    void settingsWriteThenRead_data();
    void settingsWriteThenRead();
    void badInputReachesNoModule();
    void busFiguresTraceAndDecoding();

    // Communication parameters, restart, reset and the second-port window.
    void communicationOnTheWire_data();
    void communicationOnTheWire();
    void restartTakesTheNewStationAndBaudRate();
    void resetInsideItsWindow();
    void resetOutsideItsWindow();
    void secondPortOnTheWire();
    void replyAfterSecondPortClosed();

private:
    template <class T> T *get(const char *name)
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    void click(const char *name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    QString text(const char *name) { return get<QLineEdit>(name)->text(); }
    // Sets a box's text, or a list's entry by "#index".
    void enter(const QString &control, const QString &value);
    // The text a box or a list shows.
    QString shown(const QString &control);
    // Clicks and waits until the module's answer has been echoed.
    void clickAndWaitEcho(const char *name) { clickAndWaitEcho(get<QPushButton>(name)); }
    void clickAndWaitEcho(QPushButton *button);
    QString monitor() { return get<QPlainTextEdit>("txtMonitor")->toPlainText(); }
    bool openPort(const char *baud);
    // A fresh module (with `extra` options), window and open port at 9600, station 1.
    void startModule(const QStringList &extra = {});
    bool reopenPort(const char *baud);
    // Waits until the module has logged a line holding `text` (a frame in hex, a note).
    bool simLogged(const QString &text, int times = 1) { return simLog().count(text) >= times; }
    template <class T> T *second(const char *name)
    {
        if (!m_window->comm2() || !m_window->comm2()->isVisible()) click("Command33");
        return m_window->comm2()->findChild<T *>(QString::fromLatin1(name));
    }
    static QString hexOf(const char *hex) { return GetHEXString(QByteArray::fromHex(hex)); }
    // The same with its CRC appended.
    static QString frameOf(const char *hex) { return GetHEXString(WithCRC(QByteArray::fromHex(hex))); }
    QString simLog()
    {
        QFile f(m_simLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<QtPComm> m_lib;
    std::unique_ptr<frmMain> m_window;
    SystemTick m_tick;
    QList<ShownMessage> m_messages;
    QString m_simLog; // every frame the module received and sent
};

void TstEndToEnd::initTestCase()
{
    if (SimProcess::program().isEmpty()) QSKIP("the simulated module is not built (KV7310SIM unset)");
}

void TstEndToEnd::init()
{
    m_messages.clear();
    SetMessageHook([this](const ShownMessage &m) { m_messages << m; });
    Settings::Open()->clear();
    startModule();
}

void TstEndToEnd::startModule(const QStringList &extra)
{
    m_window.reset();
    m_lib.reset();
    m_sim = std::make_unique<SimProcess>();
    m_simLog = QDir::temp().filePath(QStringLiteral("kv_e2e_%1.log").arg(QCoreApplication::applicationPid()));
    QFile::remove(m_simLog);
    QVERIFY2(m_sim->start(QStringList{"--freeze", "--log", m_simLog} + extra), qPrintable(m_sim->error()));
    PortMap map;
    // Only COM1 exists for this window, whatever devices the machine has.
    for (int p = 2; p <= 100; ++p)
        map.setOverride(p, QStringLiteral("/nonexistent/com%1").arg(p));
    map.setOverride(1, m_sim->device());
    m_lib = std::make_unique<QtPComm>(map);
    m_window = std::make_unique<frmMain>(*m_lib, m_tick);
    m_window->show();
    QCOMPARE(get<QComboBox>("ComboPort")->currentText(), QString("COM1"));
    QVERIFY(openPort("9600"));
    get<QLineEdit>("Slaveaddr")->setText("1");
}

void TstEndToEnd::cleanup()
{
    m_window.reset();
    m_lib.reset();
    m_sim.reset();
    QFile::remove(m_simLog);
    SetMessageHook({});
}

bool TstEndToEnd::openPort(const char *baud)
{
    get<QComboBox>("Combt")->setCurrentText(QString::fromLatin1(baud));
    click("cmdOpenPort");
    return m_window->oComm()->PortOpen();
}

bool TstEndToEnd::reopenPort(const char *baud)
{
    click("cmdClosePort");
    return openPort(baud);
}

void TstEndToEnd::reads_data()
{
    QTest::addColumn<QStringList>("setup"); // commands for the module
    QTest::addColumn<int>("channel");       // CHx selection, -1 none
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    auto row = [](const char *name, QStringList setup, int channel, const char *button, const char *field,
                  const char *shown) {
        QTest::newRow(name) << setup << channel << QString(button) << QString(field)
                            << QString::fromUtf8(shown);
    };
    row("CH1", {"set 0028=253"}, -1, "Command8", "CH1", "25.3");
    row("CH2", {"set 0029=250"}, -1, "Command9", "CH2", "25");
    row("CH3 failed", {"fault failch:3"}, -1, "Command10", "CH3", "错误");
    row("CH4 negative", {"set 002B=-5"}, -1, "Command11", "CH4", "-0.5");
    row("CH5", {"set 002C=1234"}, -1, "Command31", "CH5", "123.4");
    row("CH6", {"set 002D=0"}, -1, "Command30", "CH6", "0");
    row("CH7", {"set 002E=0x7FFF"}, -1, "Command29", "CH7", "3276.7");
    row("CH8", {"set 002F=0xF801"}, -1, "Command28", "CH8", "-204.7");
    row("module temperature", {"set 0020=270"}, -1, "Command25", "NtcTemp", "27");
    row("resistance CH3", {"set 0680=1", "set 0681=0x86A0"}, 2, "RES_read", "RES_value", "100000");
}

void TstEndToEnd::reads()
{
    QFETCH(QStringList, setup);
    QFETCH(int, channel);
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    for (const QString &c : setup)
        QVERIFY2(m_sim->command(c), qPrintable(m_sim->error()));
    get<QComboBox>("CHx")->setCurrentIndex(channel);
    click(button.toLatin1().constData());
    QTRY_COMPARE(text(field.toLatin1().constData()), shown);
    QVERIFY(m_messages.isEmpty());
}

void TstEndToEnd::readAllShowsEightValuesAndBothFrames()
{
    const int values[] = {253, 250, -5, 0, 1234, 0x7FFF, -2047, 10};
    const QStringList shown = {"25.3", "25", "-0.5", "0", "123.4", "3276.7", "-204.7", "1"};
    for (int k = 0; k < 8; ++k) {
        if (k == 1) continue; // CH2 fails instead
        QVERIFY(m_sim->command(QStringLiteral("set %1=%2").arg(0x28 + k, 4, 16, QChar('0')).arg(values[k])));
    }
    QVERIFY(m_sim->command("fault failch:2"));
    get<QLineEdit>("Slaveaddr")->setText("9"); // read-all goes to station 00 whatever the box holds
    click("Command12");
    QTRY_COMPARE(text("CH8"), QString("1"));
    for (int k = 0; k < 8; ++k) {
        const QString expected = k == 1 ? QString("错误") : shown[k];
        QCOMPARE(text(QString("CH%1").arg(k + 1).toLatin1().constData()), expected);
    }
    const QString sent = GetHEXString(WithCRC(QByteArray::fromHex("000300280008")));
    QVERIFY2(monitor().contains("发送: \n" + sent + "\n接收: \n"), qPrintable(monitor()));
    QVERIFY(monitor().contains(QRegularExpression("接收: \n01 03 10( [0-9A-F]{2}){18}\n$")));
}

void TstEndToEnd::rawAdReadsInAllLayouts_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::newRow("layout 1") << "Command47"
                              << "CH_data16Bit";
    QTest::newRow("layout 2") << "Command46"
                              << "CH_data16BitX2";
    QTest::newRow("layout 3") << "Command52"
                              << "CH_data16BitQORVEN";
}

// The module's own raw value for its configured type, converted by the chosen type in the list.
void TstEndToEnd::rawAdReadsInAllLayouts()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    get<QComboBox>("CHx")->setCurrentIndex(1);
    get<QComboBox>("Analog_type1")->setCurrentIndex(5);
    click(button.toLatin1().constData());
    QCOMPARE(get<QLabel>("MAV")->text(), QString("---"));
    QTRY_VERIFY(get<QLabel>("MAV")->text() != "---");
    QVERIFY2(text(field.toLatin1().constData()).contains(QRegularExpression("^-?\\d+$")),
             qPrintable(text(field.toLatin1().constData())));
    QVERIFY2(get<QLabel>("MAV")->text().contains(QRegularExpression("^-?\\d+\\.\\d{3}mA$|^开路$|^短路$")),
             qPrintable(get<QLabel>("MAV")->text()));
}

// What the window makes of a module that answers badly. After the faulty exchange the module is
// mended and CH2 read: once CH2 shows its value, the first answer has had every chance to land.
void TstEndToEnd::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("shown");     // CH1 afterwards
    QTest::addColumn<int>("echoes");        // "接收" lines of the faulty exchange
    QTest::addColumn<QString>("extraLine"); // expected in the monitor
    const QString noReply = "无应答: 01 03 00 28 00 01 04 02";
    QTest::newRow("no answer") << "silent"
                               << " " << 0 << noReply;
    QTest::newRow("garbled") << "noise"
                             << " " << 0 << noReply;
    QTest::newRow("exception") << "exception:2"
                               << " " << 1 << "从站返回异常: 02 非法数据地址";
    QTest::newRow("split by 200 ms") << "split:200"
                                     << "25.3" << 1 << "";
    QTest::newRow("late by 400 ms") << "late:400"
                                    << "25.3" << 1 << "";
    // Past the time-out the answer is no longer awaited: shown, not decoded.
    QTest::newRow("late by 2 s") << "late:2000"
                                 << " " << 1 << noReply;
}

void TstEndToEnd::faults()
{
    QFETCH(QString, fault);
    QFETCH(QString, shown);
    QFETCH(int, echoes);
    QFETCH(QString, extraLine);
    QVERIFY(m_sim->command("set 0028=253"));
    QVERIFY(m_sim->command("set 0029=111"));
    QVERIFY(m_sim->command("fault " + fault));
    click("Command8");
    // The module takes the request under the fault before anything else changes.
    QTRY_VERIFY2(simLog().contains("RX 01 03 00 28 00 01 04 02"), qPrintable(simLog()));
    if (shown != " ") {
        QTRY_COMPARE_WITH_TIMEOUT(text("CH1"), shown, 8000);
    } else {
        // Let the faulty answer (if any) arrive and be judged before moving on.
        QTRY_VERIFY_WITH_TIMEOUT(fault == "silent" || !m_window->ReplyBytes.isEmpty(), 8000);
    }
    QCOMPARE(monitor().count("接收: "), echoes);

    // The next read waits for the first one's answer or its time-out.
    QVERIFY(m_sim->command("fault none"));
    click("Command9");
    QTRY_COMPARE_WITH_TIMEOUT(text("CH2"), QString("11.1"), 8000);
    QCOMPARE(text("CH1"), shown);
    QCOMPARE(monitor().count("接收: "), echoes + 1);
    if (!extraLine.isEmpty()) QVERIFY2(monitor().contains(extraLine + "\n"), qPrintable(monitor()));
    QCOMPARE(monitor().count("无应答"), extraLine.startsWith("无应答") ? 1 : 0);
}

// A module that answers late: the offset read, and the ID read clicked right after it, each show
// their own value; the ID's request goes once the offset's answer has come.
void TstEndToEnd::lateReplyGoesToItsOwnBox()
{
    QVERIFY(m_sim->command("set 02F8=12"));
    QVERIFY(m_sim->command("set 0021=5"));
    QVERIFY(m_sim->command("fault late:400"));
    click("Command2");
    click("Command58");
    QTRY_COMPARE_WITH_TIMEOUT(text("random_ID"), QString("5"), 8000);
    QCOMPARE(text("just1"), QString("1.2"));
    const QString log = simLog();
    const qsizetype offsetAnswer = log.indexOf("TX 01 03 02 00 0C");
    QVERIFY2(offsetAnswer >= 0, qPrintable(log));
    QVERIFY2(log.indexOf("RX 01 03 00 21 00 01") > offsetAnswer, qPrintable(log));
    QCOMPARE(monitor().count("无应答"), 0);
}

void TstEndToEnd::wrongLineSettingsGetNoAnswer()
{
    QVERIFY(m_sim->command("set 0028=253"));
    click("cmdClosePort");
    QVERIFY(openPort("19200")); // the module runs at 9600
    click("Command8");
    // Only once the module has judged that request may the line change again.
    QTRY_VERIFY2(simLog().contains("RX 01 03 00 28 00 01 04 02"), qPrintable(simLog()));
    click("cmdClosePort");
    QVERIFY(openPort("9600"));
    QVERIFY(m_sim->command("set 0029=111"));
    click("Command9");
    QTRY_COMPARE(text("CH2"), QString("11.1"));
    QCOMPARE(text("CH1"), QString(" "));
}

void TstEndToEnd::enter(const QString &control, const QString &value)
{
    const QByteArray name = control.toLatin1();
    if (auto *combo = get<QComboBox>(name.constData()))
        combo->setCurrentIndex(value.mid(1).toInt());
    else
        get<QLineEdit>(name.constData())->setText(value);
}

QString TstEndToEnd::shown(const QString &control)
{
    const QByteArray name = control.toLatin1();
    if (auto *combo = get<QComboBox>(name.constData())) return combo->currentText();
    return text(name.constData());
}

void TstEndToEnd::clickAndWaitEcho(QPushButton *button)
{
    const int before = int(monitor().count("接收: "));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(int(monitor().count("接收: ")), before + 1);
}

// 工具 > 通讯统计, 记录通讯 and 显示解析 on the window's own requests.
void TstEndToEnd::busFiguresTraceAndDecoding()
{
    QVERIFY(m_sim->command("set 0028=253"));
    auto *decode = m_window->findChild<QAction *>("mnuDecode");
    QVERIFY(decode && !decode->isChecked()); // the monitor stays as it was unless asked
    clickAndWaitEcho("Command8");
    QVERIFY(!monitor().contains(QStringLiteral("解析")));

    decode->trigger();
    QTemporaryDir dir;
    QVERIFY(m_window->bus()->startTrace(dir.path()));
    clickAndWaitEcho("Command8");
    QVERIFY2(monitor().contains(QStringLiteral("\n解析: 读 CH1\n接收: ")), qPrintable(monitor()));
    QVERIFY2(monitor().endsWith(QStringLiteral("\n解析: CH1=25.3\n")), qPrintable(monitor()));

    m_window->findChild<QAction *>("mnuBusStats")->trigger();
    auto *stats = m_window->findChild<QWidget *>("frmBusStats");
    QVERIFY(stats && stats->isVisible());
    auto *table = stats->findChild<QTableWidget *>("tblBusStats");
    QCOMPARE(table->rowCount(), 1);
    // Port, station, requests, answered, no reply.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("COM1"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("0"));
    QTest::mouseClick(stats->findChild<QPushButton *>("cmdClearStats"), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 0);
    // Live while open.
    clickAndWaitEcho("Command8");
    QTRY_COMPARE(table->rowCount(), 1);

    m_window->bus()->stopTrace();
    const QStringList files = QDir(dir.path()).entryList({"kv7310-trace-*.log"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile log(QDir(dir.path()).filePath(files[0]));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].contains(QStringLiteral("  发送  ")) &&
                 lines[0].endsWith(QStringLiteral("01 03 00 28 00 01 04 02  读 CH1")),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QStringLiteral("  接收  ")) && lines[1].endsWith(QStringLiteral("CH1=25.3")),
             qPrintable(lines[1]));
}

// A setting written from the window lands in the module's register and reads back into the
// control, one row per register group.
void TstEndToEnd::settingsWriteThenRead_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("entered"); // control=text or list=#index
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QStringList>("stored"); // REG=value as the module holds it
    QTest::addColumn<QStringList>("shown");  // control=text after the read
    auto row = [](const char *name, int channel, QStringList entered, const char *write, const char *read,
                  QStringList stored, QStringList shown) {
        QTest::newRow(name) << channel << entered << QString(write) << QString(read) << stored << shown;
    };
    row("offset 2", -1, {"just2=-0.5"}, "Command13", "Command14", {"02F9=65531"}, {"just2=-0.5"});
    row("offset 4 through station 00", -1, {"just4=1.2"}, "Command17", "Command18", {"02FB=12"},
        {"just4=1.2"});
    row("all offsets", -1, {"just1=0.5", "just2=-0.5", "just3=0", "just4=12.7"}, "Command19", "Command22",
        {"02F8=5", "02F9=65531", "02FA=0", "02FB=127"}, {"just1=0.5", "just2=-0.5", "just3=0", "just4=12.7"});
    row("correction 3", -1, {"ADC_Full3=-128"}, "Command69", "Command70", {"017E=65408"}, {"ADC_Full3=-128"});
    row("all corrections", -1, {"ADC_Full1=1", "ADC_Full2=-2", "ADC_Full3=3", "ADC_Full4=127"}, "Command68",
        "Command67", {"017C=1", "017D=65534", "017E=3", "017F=127"},
        {"ADC_Full1=1", "ADC_Full2=-2", "ADC_Full3=3", "ADC_Full4=127"});
    row("B value", -1, {"Array_Bx=4100"}, "B_set", "B_read", {"05F0=4100"}, {"Array_Bx=4100"});
    row("B value above 32767", -1, {"Array_Bx=40000"}, "B_set", "B_read", {"05F0=40000"}, {"Array_Bx=40000"});
    row("sensor type K", -1, {"Array_type=#2"}, "Command26", "Command27", {"00DC=16"}, {"Array_type=K"});
    row("sensor type NTC", -1, {"Array_type=#10"}, "Command26", "Command27", {"00DC=31"},
        {"Array_type=NTC(1K)"});
    row("analog type CH2", 1, {"Analog_type1=#2"}, "Command41", "Command40", {"00C9=45"},
        {"Analog_type1=0~10V"});
    row("analog enable CH3", 2, {"CV_EN=#0"}, "Command42", "Command43", {"07D2=0"}, {"CV_EN=关闭"});
    row("sensor enable CH1", 0, {"Sensor_EN=#0"}, "Command45", "Command44", {"0258=0"}, {"Sensor_EN=关闭"});
    row("upper limit CH4", 3, {"Conversion_H=50.5"}, "Command50", "Command51", {"003F=505"},
        {"Conversion_H=50.5"});
    row("lower limit CH1", 0, {"Conversion_L=-10"}, "Command48", "Command49", {"0050=65436"},
        {"Conversion_L=-10"});
}

void TstEndToEnd::settingsWriteThenRead()
{
    QFETCH(int, channel);
    QFETCH(QStringList, entered);
    QFETCH(QString, write);
    QFETCH(QString, read);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shown);
    get<QComboBox>("CHx")->setCurrentIndex(channel);
    for (const QString &e : entered)
        enter(e.section('=', 0, 0), e.section('=', 1));
    clickAndWaitEcho(write.toLatin1().constData());
    QVERIFY2(!monitor().contains("从站返回异常"), qPrintable(monitor()));
    for (const QString &s : stored) {
        QVERIFY(m_sim->command("get " + s.section('=', 0, 0)));
        QCOMPARE(m_sim->lastLines().value(0), s);
    }
    // The read clears the controls, then shows what the module holds.
    for (const QString &e : entered)
        if (get<QLineEdit>(e.section('=', 0, 0).toLatin1().constData())) enter(e.section('=', 0, 0), "9");
    click(read.toLatin1().constData());
    for (const QString &s : shown)
        QTRY_COMPARE(this->shown(s.section('=', 0, 0)), s.section('=', 1));
    QVERIFY(m_messages.isEmpty());
}

void TstEndToEnd::badInputReachesNoModule()
{
    get<QLineEdit>("just1")->setText("1");
    get<QLineEdit>("just2")->setText("abc");
    click("Command19");
    get<QLineEdit>("ADC_Full1")->setText("40000");
    click("Command73");
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages[0].text, QString("偏移值2必须是数字"));
    QCOMPARE(m_messages[1].text, QString("满量程修正值1超出范围(-32768~32767)"));
    // Only the next good request reaches the module.
    QVERIFY(m_sim->command("set 0029=111"));
    click("Command9");
    QTRY_COMPARE(text("CH2"), QString("11.1"));
    QCOMPARE(simLog().count(" RX "), 1);
    QCOMPARE(monitor().count("发送: "), 1);
}

// Each button's request as the module took it, and what its answer shows.
void TstEndToEnd::communicationOnTheWire_data()
{
    QTest::addColumn<QString>("control"); // set before the click; empty: none
    QTest::addColumn<QString>("value");   // a text, or a list entry by "#index"
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("request"); // as the module logs it, CRC included
    QTest::addColumn<QString>("field");   // shows the answer; empty: none
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored"); // "REG=VALUE" the module holds afterwards; empty: none
    auto row = [](const char *tag, const char *control, const char *value, const char *button,
                  const char *request, const char *field, const char *shown, const char *stored) {
        QTest::newRow(tag) << QString(control) << QString(value) << QString(button) << hexOf(request)
                           << QString(field) << QString::fromUtf8(shown) << QString(stored);
    };
    row("read station", "", "", "Command20", "0103001E0001E40C", "fhGPRSaddr", "1", "");
    row("read baud", "", "", "Command7", "0103001F0001B5CC", "bt", "9600", "");
    row("read stop bits", "", "", "Command65", "0103002200012400", "usart_stop", "1.0", "");
    row("read parity", "", "", "Command57", "01030023000175C0", "usart_PS", "NONE", "");
    row("read ID", "", "", "Command58", "010300210001D400", "random_ID", "23117", "");
    row("write station 17", "fhGPRSaddr", "17", "Command21", "0106001E001129C0", "", "", "001E=17");
    row("write 115200", "bt", "#11", "Command6", "0106001F000BF9CB", "", "", "001F=11");
    row("write stop 2.0", "usart_stop", "#2", "Command64", "010600220002A801", "", "", "0022=2");
    row("write EVEN", "usart_PS", "#2", "Command60", "010600230002F9C1", "", "", "0023=2");
}

void TstEndToEnd::communicationOnTheWire()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, button);
    QFETCH(QString, request);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    if (!control.isEmpty()) enter(control, value);
    click(button.toLatin1().constData());
    QTRY_VERIFY2(simLogged("RX " + request), qPrintable(simLog()));
    QTRY_COMPARE(monitor().count("接收: "), 1);
    QVERIFY(m_messages.isEmpty());
    if (!field.isEmpty()) QCOMPARE(this->shown(field), shown);
    if (!stored.isEmpty()) {
        QVERIFY(m_sim->command("get " + stored.section('=', 0, 0)));
        QCOMPARE(m_sim->lastLines(), QStringList{stored});
    }
}

// The module runs on with its old line until the restart; the tool then reaches it only at the new
// baud rate and station.
void TstEndToEnd::restartTakesTheNewStationAndBaudRate()
{
    get<QComboBox>("bt")->setCurrentText("19200");
    clickAndWaitEcho("Command6");
    get<QLineEdit>("fhGPRSaddr")->setText("17");
    clickAndWaitEcho("Command21");
    QVERIFY(simLogged("RX " + frameOf("0106001F0006")) && simLogged("RX " + frameOf("0106001E0011")));
    clickAndWaitEcho("Command59");
    QVERIFY2(simLogged("line 19200 8N1, station 17"), qPrintable(simLog()));
    QVERIFY(m_messages.isEmpty());

    // The old line, and the new rate with the old station, get no answer.
    click("Command8");
    QTRY_VERIFY(simLogged("RX " + hexOf("0103002800010402") + "  garbled"));
    QVERIFY(reopenPort("19200"));
    click("Command8");
    QTRY_VERIFY(simLogged("for station 1, not ours"));
    get<QLineEdit>("Slaveaddr")->setText("17");
    click("Command8");
    QTRY_COMPARE(text("CH1"), QString("25.3"));
    click("Command20");
    QTRY_COMPARE(text("fhGPRSaddr"), QString("17"));
}

// A restart opens the reset's 2 s window again: the reset confirms, and the module is back at
// 9600 8N1, station 1.
void TstEndToEnd::resetInsideItsWindow()
{
    get<QComboBox>("bt")->setCurrentText("38400");
    clickAndWaitEcho("Command6");
    clickAndWaitEcho("Command59");
    QVERIFY2(simLogged("line 38400 8N1, station 1"), qPrintable(simLog()));
    QVERIFY(reopenPort("38400"));
    click("Command32");
    QTRY_VERIFY2(simLogged("line 9600 8N1, station 1"), qPrintable(simLog()));
    QTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("复位成功"));
    QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
    QVERIFY(reopenPort("9600"));
    click("Command7");
    QTRY_COMPARE(get<QComboBox>("bt")->currentText(), QString("9600"));
}

// Past its window the module takes the reset without an answer: the window says so, nothing changes.
void TstEndToEnd::resetOutsideItsWindow()
{
    startModule({"--reset-window", "0"});
    if (QTest::currentTestFailed()) return;
    click("Command32");
    QTRY_VERIFY2(simLogged("reset not taken"), qPrintable(simLog()));
    QCOMPARE(m_window->DataCase, 17);
    // The next request's answer shows the module unchanged.
    QVERIFY(m_sim->command("set 0028=253"));
    click("Command8"); // goes once the reset has timed out
    QTRY_COMPARE_WITH_TIMEOUT(text("CH1"), QString("25.3"), 8000);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, QString("复位通信参数失败: 无应答"));
    QCOMPARE(m_messages[0].icon, MsgIcon::NoIcon);
    QCOMPARE(monitor().count("接收: "), 1);
    QVERIFY(monitor().contains("无应答: 01 06 01 09 A5 5A"));
}

void TstEndToEnd::secondPortOnTheWire()
{
    get<QLineEdit>("Slaveaddr")->setText("5"); // COMM2 sends to station 00 whatever it holds
    second<QPushButton>("Command7")->click();
    QTRY_VERIFY(simLogged("RX " + hexOf("0003010B0001F5E5")));
    QTRY_COMPARE(second<QComboBox>("COMM2")->currentText(), QString("9600"));

    // Writes to station 00 are broadcasts: the module carries them out and does not answer.
    second<QComboBox>("COMM2")->setCurrentText("43000"); // writable here
    second<QPushButton>("Command6")->click();
    QTRY_VERIFY(simLogged("RX " + hexOf("0006010B0008F9E3") + "  broadcast: carried out"));
    second<QComboBox>("usart2_stop")->setCurrentText("2.0");
    second<QPushButton>("Command64")->click();
    QTRY_VERIFY(simLogged("RX " + hexOf("0006010C0002C825") + "  broadcast: carried out"));
    second<QComboBox>("usart2_PS")->setCurrentText("ODD");
    second<QPushButton>("Command60")->click();
    QTRY_VERIFY(simLogged("RX " + hexOf("0006010D0001D9E4") + "  broadcast: carried out"));
    QCOMPARE(monitor().count("接收: "), 1); // the read's answer only
    for (const char *reg : {"010B=8", "010C=2", "010D=1"}) {
        QVERIFY(m_sim->command(QStringLiteral("get ") + QString(reg).section('=', 0, 0)));
        QCOMPARE(m_sim->lastLines(), QStringList{reg});
    }

    // Read back into a window opened afresh.
    m_window->comm2()->close();
    QCOMPARE(second<QComboBox>("COMM2")->currentIndex(), -1);
    for (const char *read : {"Command7", "Command65", "Command57"})
        clickAndWaitEcho(second<QPushButton>(read));
    QCOMPARE(second<QComboBox>("COMM2")->currentText(), QString("43000"));
    QCOMPARE(second<QComboBox>("usart2_stop")->currentText(), QString("2.0"));
    QCOMPARE(second<QComboBox>("usart2_PS")->currentText(), QString("ODD"));
    // The main port's settings are another matter.
    QCOMPARE(get<QComboBox>("bt")->currentIndex(), -1);
    QVERIFY(m_messages.isEmpty());
}

void TstEndToEnd::replyAfterSecondPortClosed()
{
    QVERIFY(m_sim->command("fault late:1500")); // far longer than closing the window takes
    second<QPushButton>("Command7")->click();
    QTRY_VERIFY(simLogged("RX " + hexOf("0003010B0001F5E5")));
    QPointer<COMM2> comm2 = m_window->comm2();
    comm2->close();
    QTRY_VERIFY(!comm2);
    QVERIFY(!simLogged("TX ")); // the answer is still to come
    QTRY_COMPARE_WITH_TIMEOUT(monitor().count("接收: "), 1, 8000);
    QCOMPARE(m_window->DataCase, 22);
    QCOMPARE(second<QComboBox>("COMM2")->currentIndex(), -1);
    QVERIFY(m_sim->command("fault none"));
    second<QPushButton>("Command7")->click();
    QTRY_COMPARE(second<QComboBox>("COMM2")->currentText(), QString("9600"));
}

QTEST_MAIN(TstEndToEnd)
#include "tst_endtoend.moc"
