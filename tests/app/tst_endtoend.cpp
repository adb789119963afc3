#include "app/bustools.h"
#include "rtu/codec.h"
#include "simwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// The real window and channel on a pseudo-terminal, against the simulated module: a click goes
// to the wire, the module answers, and the answer lands in the field.
class TstEndToEnd : public QObject, SimWindowFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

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
};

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

QTEST_MAIN(TstEndToEnd)
#include "tst_endtoend.moc"
