/*
 * Runs the built command-line program as a child process and judges it by its exit code, its two
 * output streams and the frames the simulated module logged. A _data function supplies rows, and
 * its test runs once for each of them. The expected exit codes follow one pattern: 0 for success,
 * 1 when the port or the module fails, 2 when the arguments or the input file are refused, and 130
 * after SIGINT. Tests prepare a case from outside the program, by console commands to the module
 * or by stored settings, and then check what the program makes of it.
 */
#include "ctlfixture.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// kv7310ctl as a user runs it, against the simulated module on a pseudo-terminal: reads, get and
// set, restart, RS-485, scan, the line options, usage, and the port it shares with nobody.
class TstCtl : public QObject, CtlFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpCase(); }
    // Runs before each data row too, so a fault or register set by one row is gone in the next and
    // the log holds that row's frames only.
    void init() { setUp(); }

    void readShowsValuesAndMarks_data();
    void readShowsValuesAndMarks();
    void readAsTableAndCsv();
    void setAndGet();
    void badSetSendsNothing_data();
    void badSetSendsNothing();
    void moduleFailuresExitOne_data();
    void moduleFailuresExitOne();
    void restartTakesTheWindowsGuardAndPortMap();
    void rs485ModeAskedOnlyWhenWanted();
    void scanFindsModuleByRateAndStation();
    void scanOfSilentLineFindsNothing();
    void lineOptionsReachTheLine_data();
    void lineOptionsReachTheLine();
    void usage_data();
    void usage();
    void aSecondMasterOnThePortIsRefused();
    void permissionDeniedGivesTheWindowsAdvice();
};

void TstCtl::readShowsValuesAndMarks_data()
{
    QTest::addColumn<QStringList>("simCommands");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");

    QTest::newRow("temperature in tenths") << QStringList{} << "ch1" << QJsonValue(25.3);
    QTest::newRow("physical quantity") << QStringList{} << "ch6" << QJsonValue(50);
    QTest::newRow("module temperature") << QStringList{} << "module_temp" << QJsonValue(26.8);
    QTest::newRow("failed channel") << QStringList{"fault failch:2"} << "ch2" << QJsonValue(QJsonValue::Null);
    // 0xFFFB is -5 as a signed 16-bit word, which in tenths is -0.5.
    QTest::newRow("negative tenths") << QStringList{"set 002B=0xFFFB"} << "ch4" << QJsonValue(-0.5);
    // The high word stands in the lower register: 0x0001 and 0x86A0 make 0x000186A0, which is
    // 100000.
    QTest::newRow("resistance 32-bit")
        << QStringList{"set 067E=0x0001", "set 067F=0x86A0"} << "resistance2" << QJsonValue(100000);
    // The two words make 0x80000000, exactly 2^31; from there on a null is expected instead of a
    // number.
    QTest::newRow("resistance beyond 2^31")
        << QStringList{"set 067C=0x8000", "set 067D=0"} << "resistance1" << QJsonValue(QJsonValue::Null);
    QTest::newRow("raw AD, function 04") << QStringList{} << "ad2_p2" << QJsonValue(32768);
    // Analog values as numbers, their unit in the key.
    QTest::newRow("analog value by type") << QStringList{} << "analog1_mA" << QJsonValue(8);
    // The type register changes the key as well as the value: with 0x2D in 00C9 the second input
    // is looked up under _V, while the short circuit row below leaves the type alone and finds it
    // under _mA.
    QTest::newRow("analog 0~10V") << QStringList{"set 00C9=0x2D"} << "analog2_V" << QJsonValue(5);
    QTest::newRow("open circuit mark")
        << QStringList{"set 0190=0x7FF0"} << "analog1_mA" << QJsonValue(QJsonValue::Null);
    QTest::newRow("short circuit mark, 4~20mA")
        << QStringList{"set 0191=0x7FFF"} << "analog2_mA" << QJsonValue(QJsonValue::Null);
    // The same raw 0x7FFF as in the row above, but under another input type; both must end as
    // null, never as a large reading.
    QTest::newRow("over range mark, 1~5V")
        << QStringList{"set 00CA=0x2C", "set 0192=0x7FFF"} << "analog3_V" << QJsonValue(QJsonValue::Null);
}

void TstCtl::readShowsValuesAndMarks()
{
    QFETCH(QStringList, simCommands);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    // The registers and faults are set through the module's own console, so they leave no request
    // in the frame log and do not depend on the set subcommand.
    for (const QString &c : simCommands)
        QVERIFY2(m_sim->command(c), qPrintable(m_sim->error()));
    const Result r = ctl({"read", "--json", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // Checked before the value, so that a missing key fails with the whole output in the message
    // and is not mixed up with a null.
    QVERIFY2(doc.contains(key), qPrintable(r.out));
    QCOMPARE(doc.value(key), value);
    // A null names itself in the status, as in a log.
    const QString status = doc.value("status").toString();
    // The status names a value without its unit: for analog2_V the part before the underscore,
    // analog2, must stand in the error text.
    QVERIFY2(value.isNull() ? status.startsWith("错误") && status.contains(key.section('_', 0, 0))
                            : status == "ok",
             qPrintable(status));
}

void TstCtl::readAsTableAndCsv()
{
    Result r = ctl({"read", "ch1", "ch2", "module_temp", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.trimmed().split(u'\n');
    // One line for each name asked and no header; trimmed() has already taken off the last line's
    // end.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("ch1 ") && lines[0].endsWith(" 25.3"));
    QVERIFY(lines[2].startsWith("module_temp ") && lines[2].endsWith(" 26.8"));
    QVERIFY(lines[2].contains("模块温度"));

    r = ctl({"read", "--csv", "ch1", "ch2", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    const QStringList csv = r.out.split(u'\n');
    // The header, one row and the empty piece after the final line end make three.
    QCOMPARE(csv.size(), 3);
    QCOMPARE(csv[0], "time,ch1,ch2,status");
    QVERIFY2(csv[1].endsWith(",25.3,24.8,ok") &&
                 QDateTime::fromString(csv[1].section(',', 0, 0), Qt::ISODateWithMs).isValid(),
             qPrintable(csv[1]));
    // One block read for the neighbouring channels.
    QVERIFY(received(m_log).last().startsWith("01 03 00 28 00 02"));
    // An analog value's unit stands in its column's name.
    r = ctl({"read", "--csv", "analog1", "--port", m_sim->device()});
    QVERIFY2(r.out.startsWith("time,analog1_mA,status\n") && r.out.endsWith(",8,ok\n"), qPrintable(r.out));
}

void TstCtl::setAndGet()
{
    // Four kinds of value in one call: a signed decimal, two names from a list and a parity in
    // lower case, which get later returns as EVEN.
    Result r = ctl({"set", "offset1=-0.5", "sensor_type=NTC(1K)", "analog_type2=0~10V", "parity=even",
                    "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("重启模块后生效"), qPrintable(r.out));
    // Station 1, function 06, register 02F8, then the value and the CRC: -0.5 in tenths is -5,
    // sent as FF FB.
    QVERIFY(received(m_log).contains("01 06 02 F8 FF FB 09 F0"));
    // Asked at the module, not through get, so an error made the same way in writing and reading
    // back cannot hide. The console answers in decimal: 45 is 0x2D, the type of 0~10V.
    QVERIFY(m_sim->command("get 00C9"));
    QCOMPARE(m_sim->lastLines(), QStringList{"00C9=45"});

    r = ctl({"get", "offset1", "sensor_type", "analog_type2", "parity", "b_value", "ch1", "--port",
             m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    // ch1 starts at 25.3, so an offset of -0.5 gives 24.8. The lines come in the order the names
    // were asked, whether they are settings or live values.
    QCOMPARE(r.out, QStringLiteral("offset1=-0.5\nsensor_type=NTC(1K)\nanalog_type2=0~10V\nparity=EVEN\n"
                                   "b_value=3950\nch1=24.8\n")); // the offset counts in the channel value
}

void TstCtl::badSetSendsNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only") << QStringList{"ch1=5"} << "ch1: 只读";
    QTest::newRow("unknown") << QStringList{"colour=red"} << "colour: 未知的名称";
    QTest::newRow("not a number") << QStringList{"offset1=abc"} << "offset1: 应为数字";
    QTest::newRow("no value") << QStringList{"offset1"} << "offset1: 应为 名称=值";
    QTest::newRow("command register") << QStringList{"restart=1"} << "restart: 只读";
    // The first assignment is good, yet it must not go out either: the arguments are all checked
    // before the first write, so a refused set never leaves the module half changed.
    QTest::newRow("second of two bad")
        << QStringList{"offset1=1", "station=0"} << "station: 超出范围 (1 ~ 247)";
}

void TstCtl::badSetSendsNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Result r = ctl(QStringList{"set"} + args + QStringList{"--port", m_sim->device()});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A good read afterwards shows that the line and the log work. Its single frame, function 03
    // for one word at 0021, must be the whole log, which proves that the refused set sent nothing.
    QCOMPARE(ctl({"get", "id", "--port", m_sim->device()}).exitCode, 0);
    QCOMPARE(received(m_log), QStringList{"01 03 00 21 00 01 D4 00"});
}

void TstCtl::moduleFailuresExitOne_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // a pattern
    // The rows spread the failures over read, dump, get, set and restart, so that reads and writes
    // alike are held to the same exit code and wording.
    QTest::newRow("no reply") << "silent" << QStringList{"read"} << "模块无应答";
    QTest::newRow("illegal function") << "exception:1" << QStringList{"dump"} << "从站返回异常: 01 非法功能";
    QTest::newRow("illegal address") << "exception:2" << QStringList{"get", "id"}
                                     << "从站返回异常: 02 非法数据地址";
    QTest::newRow("illegal value") << "exception:3" << QStringList{"set", "offset1=1"}
                                   << "从站返回异常: 03 非法数据值";
    QTest::newRow("device failure") << "exception:4" << QStringList{"restart"}
                                    << "从站返回异常: 04 从站设备故障";
    QTest::newRow("other exception") << "exception:6" << QStringList{"read", "ch1"} << "从站返回异常: 06";
    // The noise in front of the reply makes a wrong station, or by chance a bad CRC: never "no reply".
    QTest::newRow("bad reply") << "noise" << QStringList{"get", "id"} << "应答(站地址不符|校验错误)";
}

void TstCtl::moduleFailuresExitOne()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QVERIFY(m_sim->command("fault " + fault));
    // The short time-out keeps the silent row quick; the other rows have their answer well before
    // it.
    const Result r = ctl(args + QStringList{"--timeout", "300", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QRegularExpression(message)), qPrintable(r.err));
    // Whatever went wrong, the message has to name the device it went wrong on.
    QVERIFY(r.err.contains(m_sim->device()));
}

void TstCtl::restartTakesTheWindowsGuardAndPortMap()
{
    QCOMPARE(ctl({"restart", "--port", m_sim->device()}).exitCode, 0);
    // Function 06 writes 55 AA to register 0025; with no setting stored, this is the default
    // guard.
    QVERIFY(received(m_log).contains("01 06 00 25 55 AA 27 2E"));

    {
        // The block ends the QSettings object, which writes its changes to the file on
        // destruction, before kv7310ctl starts and reads them.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "kv7310tool", "kv7310tool");
        store.setValue("Module/RestartGuard", "0x1234");
        store.setValue("Ports/COM7", m_sim->device());
    }
    // The simulated module wants the default and refuses any other value.
    const Result r = ctl({"restart", "--port", "COM7"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("从站返回异常: 03 非法数据值"), qPrintable(r.err));
    // The stored 0x1234 must show in the frame, and only once: a restart the module refused is not
    // sent again.
    QVERIFY2(received(m_log).filter(QRegularExpression("^01 06 00 25 12 34")).size() == 1,
             qPrintable(received(m_log).join('\n')));
    const Result ports = ctl({"ports"});
    // The device path is escaped because it is matched as plain text inside a pattern.
    QVERIFY2(ports.out.contains(QRegularExpression("COM7 +" + QRegularExpression::escape(m_sim->device()))),
             qPrintable(ports.out));
}

// A pseudo-terminal has no RS-485 mode: asked for one (by --rs485 or the window's setting of the
// port), kv7310ctl says once that the adapter must switch by itself and still talks on the line;
// not asked, it says nothing.
void TstCtl::rs485ModeAskedOnlyWhenWanted()
{
    const QString refused = QStringLiteral("的驱动不支持 RS-485 收发控制");
    Result r = ctl({"get", "ch1", "--port", m_sim->device()});
    QCOMPARE(r.out, QStringLiteral("ch1=25.3\n"));
    QVERIFY2(!r.err.contains(refused), qPrintable(r.err));
    // The option is tried bare and with a pair of numbers. Both must give the value on stdout and
    // the notice exactly once on stderr.
    for (const QStringList &rs485 : {QStringList{"--rs485"}, QStringList{"--rs485=2,3"}}) {
        r = ctl(QStringList{"get", "ch1", "--port", m_sim->device()} + rs485);
        QCOMPARE(r.out, QStringLiteral("ch1=25.3\n"));
        QCOMPARE(r.err.count(refused), 1);
    }
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "kv7310tool", "kv7310tool");
        store.setValue("Ports/COM8", m_sim->device());
        // Stored beside the port's own entry under the same name; even the pair 0,0 counts as
        // asking for the mode.
        store.setValue("Ports/COM8_RS485", "0,0");
    }
    r = ctl({"get", "ch1", "--port", "COM8"});
    QCOMPARE(r.out, QStringLiteral("ch1=25.3\n"));
    QCOMPARE(r.err.count(refused), 1);
    r = ctl({"get", "ch1", "--port", "COM8", "--rs485=x"});
    // A bad value on the command line is refused although the port has a good pair stored.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("--rs485 的参数无效: x"), qPrintable(r.err));
}

void TstCtl::scanFindsModuleByRateAndStation()
{
    // A module of its own beside m_sim, at a rate and station other than that one's 9600 and 1.
    // Neither is told to scan below, so it has to find both.
    auto sim = startSim({"--baud", "115200", "--station", "17"}, m_dir.filePath("scan.log"));
    QVERIFY(sim);
    QProcess p;
    // --port gives the name COM3 a device for this call alone, and --ports limits the scan to that
    // name, so m_sim on its own terminal is not asked.
    const Result r = ctl({"scan", "--ports", "COM3", "--port", "COM3=" + sim->device()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QRegularExpression(R"(COM3 +\S+ +115200 +站 17 +ID 23117)")), qPrintable(r.out));
}

// A module on 19200 baud with two stop bits answers only a master on the same line. (A
// pseudo-terminal keeps no parity bit, so parity cannot be told apart here.)
void TstCtl::lineOptionsReachTheLine_data()
{
    QTest::addColumn<QStringList>("line");
    QTest::addColumn<int>("exitCode");
    // Each of the two failing rows differs from the module's line in one option only, so a wrong
    // result points at the rate or at the stop bits.
    QTest::newRow("same line") << QStringList{"--baud", "19200", "--stop", "2"} << 0;
    QTest::newRow("other rate") << QStringList{"--baud", "9600", "--stop", "2"} << 1;
    QTest::newRow("other stop bits") << QStringList{"--baud", "19200", "--stop", "1"} << 1;
}

void TstCtl::lineOptionsReachTheLine()
{
    QFETCH(QStringList, line);
    QFETCH(int, exitCode);
    auto sim = startSim({"--baud", "19200", "--stop", "2"}, m_dir.filePath("line.log"));
    QVERIFY(sim);
    // The row's line options are added last. 300 ms are enough for an answer here and keep the
    // rows that get none short.
    const Result r = ctl(QStringList{"get", "id", "--timeout", "300", "--port", sim->device()} + line);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0)
        QVERIFY2(r.out.contains("23117"), qPrintable(r.out));
    else
        QVERIFY2(r.err.contains("模块无应答"), qPrintable(r.err));
}

void TstCtl::scanOfSilentLineFindsNothing()
{
    QVERIFY(m_sim->command("fault silent"));
    // The port opens and a module is on it, but it gives no answer at either rate. Finding nothing
    // therefore counts as a failure, with exit code 1, not as an empty success.
    const Result r = ctl({"scan", "--ports", m_sim->device(), "--rates", "9600,19200"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("未找到模块"));
}

void TstCtl::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << QStringList{} << 2 << "缺少子命令";
    // The text stops after the major number, so a new minor version does not break the row.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "kv7310ctl 1.";
    QTest::newRow("unknown subcommand") << QStringList{"erase"} << 2 << "未知的子命令 erase";
    QTest::newRow("unknown option") << QStringList{"read", "--fast"} << 2 << "未知的选项 --fast";
    QTest::newRow("no port") << QStringList{"read"} << 2 << "请用 --port 指定串口";
    QTest::newRow("rate the PC lacks")
        << QStringList{"read", "--baud", "43000"} << 2 << "不支持的波特率: 43000";
    // One past 247, the highest station a module can have.
    QTest::newRow("bad station") << QStringList{"read", "--station", "248"} << 2 << "--station 的参数无效";
    // Station 0 is broadcast: the module answers a read with its own address, which a master drops.
    QTest::newRow("station 0") << QStringList{"read", "--station", "0"} << 2 << "--station 的参数无效";
    // COM1 is named so that a missing port is not the complaint. It need not exist: the name is
    // refused, with exit code 2, before a port that cannot be opened would give 1.
    QTest::newRow("unknown live name")
        << QStringList{"read", "offset1", "--port", "COM1"} << 2 << "offset1: 不是实时值的名称";
    QTest::newRow("load without file") << QStringList{"load", "--port", "COM1"} << 2 << "load 需要一个文件名";
    // No port is given, so the row also holds the order: the file is complained about before the
    // missing port.
    QTest::newRow("missing file") << QStringList{"load", "/nonexistent/x.json"} << 2 << "无法读取文件";
    // The arguments are right here and the port itself fails, hence 1 and not 2.
    QTest::newRow("port that does not open")
        << QStringList{"read", "--port", "/dev/nonexistent"} << 1 << "无法打开串口 /dev/nonexistent";
    // Over several stations: nothing that would give every module one address or mix documents.
    QTest::newRow("--station and --stations")
        << QStringList{"read", "--station", "2", "--stations", "1-3", "--port", "COM1"} << 2
        << "--station 与 --stations 只能选一个";
    QTest::newRow("bad station list")
        << QStringList{"get", "id", "--stations", "3-1"} << 2 << "--stations 的参数无效";
    QTest::newRow("dump of stations to stdout")
        << QStringList{"dump", "-", "--stations", "1-3", "--port", "COM1"} << 2
        << "dump --stations 需要一个文件夹名";
    // x.json need not exist, as the clash of options is reported before the file is read.
    QTest::newRow("load of one station address into all")
        << QStringList{"load", "x.json", "--include-station", "--stations", "1-3", "--port", "COM1"} << 2
        << "--include-station 不能与 --stations 同用";
    QTest::newRow("set of one station address on all")
        << QStringList{"set", "station=4", "--stations", "1-3", "--port", "COM1"} << 2
        << "--stations 时不能写入站地址";
    // Help has to come without a port or any other argument the subcommand needs.
    for (const char *c : {"ports", "read", "watch", "dump", "load", "set", "get", "restart", "scan"})
        QTest::newRow(qPrintable(QStringLiteral("help %1").arg(c)))
            << QStringList{c, "--help"} << 0 << QStringLiteral("用法: kv7310ctl %1").arg(c);
}

void TstCtl::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, text);
    const Result r = ctl(args);
    QCOMPARE(r.exitCode, exitCode);
    // Help and version on stdout when asked; every complaint on stderr, stdout left empty.
    QVERIFY2((exitCode == 0 ? r.out : r.err).contains(text), qPrintable(r.out + r.err));
    if (exitCode != 0) QCOMPARE(r.out, QString());
}

void TstCtl::aSecondMasterOnThePortIsRefused()
{
    const QString csv = m_dir.filePath("first.csv");
    // Polls every 50 ms, so the first process is busy on the line all the time the others try to
    // open it.
    QProcess *first =
        startCtl({"watch", "ch1", "--interval", "0.05", "--csv", csv, "--port", m_sim->device()});
    QVERIFY(first);
    // Line ends less one for the header. A file not there yet counts as 0 and an empty one as -1,
    // so both only make the waits below go on.
    auto rows = [&] {
        QFile f(csv);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') - 1 : 0;
    };
    // Two rows prove that the first process has the port and gets answers; only then is it fair to
    // start a second one.
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 2, 20000);
    // Marks where the log stands before the others start, so the check at the end looks only at
    // requests from then on.
    const qsizetype before = received(m_log).size();
    for (const QStringList &args :
         {QStringList{"read"}, QStringList{"watch", "--count", "3"}, QStringList{"dump", "-"}}) {
        const Result second = ctl(args + QStringList{"--port", m_sim->device()});
        QCOMPARE(second.exitCode, 1);
        // The holder is named by its process id, which must be that of the process started above,
        // not of the one refused.
        QVERIFY2(second.err.contains(QStringLiteral("串口 %1 正被进程 %2 (kv7310ctl) 使用")
                                         .arg(m_sim->device())
                                         .arg(first->processId())),
                 qPrintable(second.err));
        QCOMPARE(second.out, QString());
    }
    // Two more rows after the refusals show that the failed attempts did not stop the first
    // process.
    const auto afterRows = rows();
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= afterRows + 2, 20000);
    ::kill(static_cast<pid_t>(first->processId()), SIGINT);
    QVERIFY(first->waitForFinished(10000));
    // 130 is 128 plus 2, the number of SIGINT, as shells report it; the program ends by its own
    // exit, not killed by the signal.
    QCOMPARE(first->exitCode(), 130);
    // Every request the module took was the first's, and each of its rows is right.
    const QStringList requests = received(m_log).mid(before);
    // Function 03 for one word at 0028 is ch1 alone, the only value the first process watches, so
    // a request for anything else must have come from another process.
    for (const QString &r : requests)
        QVERIFY2(r.startsWith("01 03 00 28 00 01"), qPrintable(r));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    for (const QByteArray &line : f.readAll().trimmed().split('\n').mid(1))
        QVERIFY2(line.endsWith(",25.3,ok"), line.constData());
    // Once it is gone the port is free again.
    QCOMPARE(ctl({"read", "ch1", "--port", m_sim->device()}).exitCode, 0);
}

void TstCtl::permissionDeniedGivesTheWindowsAdvice()
{
    // Started directly and not through ctl(), because as root the program has to run under
    // setpriv.
    QProcess p;
    if (::geteuid() == 0) {
        // Root opens anything: the same program as nobody.
        p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", program(), "get", "id",
                            "--port", m_sim->device()});
    } else {
        // Mode 0 shuts out the owner too, which is the user running the test. Nothing has to be
        // put back, as the next test gets a module and device of its own.
        QCOMPARE(::chmod(QFile::encodeName(m_sim->device()).constData(), 0), 0);
        p.start(program(), {"get", "id", "--port", m_sim->device()});
    }
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The text is compared only up to -aG, so the row does not depend on which group the message
    // names on this machine.
    QVERIFY2(err.contains(QStringLiteral("没有权限打开 %1").arg(m_sim->device())) &&
                 err.contains("sudo usermod -aG ") && err.contains("然后注销并重新登录"),
             qPrintable(err));
}

// A core application is enough for the child processes and needs no display.
QTEST_GUILESS_MAIN(TstCtl)
#include "tst_ctl.moc"
