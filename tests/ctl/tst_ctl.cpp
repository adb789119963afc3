#include "ctlrun.h"
#include "simprocess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// kv7310ctl as a user runs it, against the simulated module on a pseudo-terminal.
class TstCtl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void readShowsValuesAndMarks_data();
    void readShowsValuesAndMarks();
    void readAsTableAndCsv();
    void dumpLoadClonesOntoSecondModule();
    void loadLeavesCommunicationAloneUnlessAsked();
    void dryRunSendsNoWrite();
    void badFileIsRefusedBeforeAnythingIsSent_data();
    void badFileIsRefusedBeforeAnythingIsSent();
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
    void watchLogsCountedSamples();
    void watchEndsCleanlyOnCtrlC();
    void watchKeepsLoggingThroughNoReply();
    void usage_data();
    void usage();
    void oddCodesLoadBackAndARefusedValueIsReportedTruly();
    void lostLineMidLoadIsReportedTruly();
    void fullDiskLeavesTheBackupUntouched();
    void specialFileTargetIsWrittenInPlace();
    void failedStandardOutputExitsOne();
    void watchKeepsAnExistingLog();
    void watchMakesARemovedLogFolderAgain();
    void aSecondMasterOnThePortIsRefused();
    void permissionDeniedGivesTheWindowsAdvice();
    void watchShowsALiveLineOnATerminal();

private:
    using Result = CtlResult;
    static QString program() { return CtlProgram(); }
    Result ctl(const QStringList &args);
    QProcess *startCtl(const QStringList &args);
    // A simulated module with its frame log; `extra` are its start options.
    std::unique_ptr<SimProcess> startSim(const QStringList &extra, const QString &log);
    QStringList received(const QString &log) const; // hex of every request the module took
    void writeFile(const QString &path, const QByteArray &content);
    // Runs `script` as sh in a mount namespace of its own ($1 kv7310ctl, $2 a fresh folder, $3 the
    // module's device); false when this machine allows no such namespace.
    bool inPrivateMounts(const QString &script, Result &r);
    // A report's list after `label` ("未写入: a, b").
    static QStringList listed(const QString &err, const QString &label);

    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_sim; // frozen, station 1, 9600
    QString m_log;
    std::vector<std::unique_ptr<QProcess>> m_running;
};

void TstCtl::initTestCase()
{
    if (SimProcess::program().isEmpty() || program().isEmpty())
        QSKIP("kv7310sim or kv7310ctl is not built (KV7310SIM, KV7310CTL unset)");
    QVERIFY(m_dir.isValid());
    // The tool's settings file of this run only, for kv7310ctl as for the test, even outside ctest.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
}

void TstCtl::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "kv7310tool", "kv7310tool").clear();
    m_log = m_dir.filePath(QStringLiteral("%1.log").arg(QTest::currentTestFunction()));
    QFile::remove(m_log);
    m_sim = startSim({}, m_log);
    QVERIFY(m_sim);
}

TstCtl::Result TstCtl::ctl(const QStringList &args)
{
    return RunCtl(args);
}

QProcess *TstCtl::startCtl(const QStringList &args)
{
    m_running.push_back(std::make_unique<QProcess>());
    QProcess *p = m_running.back().get();
    p->start(program(), args);
    return p->waitForStarted() ? p : nullptr;
}

std::unique_ptr<SimProcess> TstCtl::startSim(const QStringList &extra, const QString &log)
{
    auto sim = std::make_unique<SimProcess>();
    if (!sim->start(QStringList{"--freeze", "--log", log} + extra)) {
        qWarning("%s", qPrintable(sim->error()));
        return nullptr;
    }
    return sim;
}

QStringList TstCtl::received(const QString &log) const
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList frames;
    static const QRegularExpression rx(QStringLiteral(R"( RX ((?:[0-9A-F]{2} ?)+))"));
    for (const QString &line : QString::fromLatin1(f.readAll()).split(u'\n')) {
        const QRegularExpressionMatch m = rx.match(line);
        if (m.hasMatch()) frames << m.captured(1).trimmed();
    }
    return frames;
}

void TstCtl::writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A register of the simulated module as its console tells it ("003C=500"); empty if it did not.
static QString registerLine(SimProcess &sim, const QString &reg)
{
    return sim.command("get " + reg) ? sim.lastLines().join(u' ') : QString();
}

// Function codes of the requests in a frame log.
static QStringList functions(const QStringList &frames)
{
    QStringList out;
    for (const QString &f : frames)
        out << f.mid(3, 2);
    return out;
}

void TstCtl::readShowsValuesAndMarks_data()
{
    QTest::addColumn<QStringList>("simCommands");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");

    QTest::newRow("temperature in tenths") << QStringList{} << "ch1" << QJsonValue(25.3);
    QTest::newRow("physical quantity") << QStringList{} << "ch6" << QJsonValue(50);
    QTest::newRow("module temperature") << QStringList{} << "module_temp" << QJsonValue(26.8);
    QTest::newRow("failed channel") << QStringList{"fault failch:2"} << "ch2" << QJsonValue(QJsonValue::Null);
    QTest::newRow("negative tenths") << QStringList{"set 002B=0xFFFB"} << "ch4" << QJsonValue(-0.5);
    QTest::newRow("resistance 32-bit")
        << QStringList{"set 067E=0x0001", "set 067F=0x86A0"} << "resistance2" << QJsonValue(100000);
    QTest::newRow("resistance beyond 2^31")
        << QStringList{"set 067C=0x8000", "set 067D=0"} << "resistance1" << QJsonValue(QJsonValue::Null);
    QTest::newRow("raw AD, function 04") << QStringList{} << "ad2_p2" << QJsonValue(32768);
    // Analog values as numbers, their unit in the key.
    QTest::newRow("analog value by type") << QStringList{} << "analog1_mA" << QJsonValue(8);
    QTest::newRow("analog 0~10V") << QStringList{"set 00C9=0x2D"} << "analog2_V" << QJsonValue(5);
    QTest::newRow("open circuit mark")
        << QStringList{"set 0190=0x7FF0"} << "analog1_mA" << QJsonValue(QJsonValue::Null);
    QTest::newRow("short circuit mark, 4~20mA")
        << QStringList{"set 0191=0x7FFF"} << "analog2_mA" << QJsonValue(QJsonValue::Null);
    QTest::newRow("over range mark, 1~5V")
        << QStringList{"set 00CA=0x2C", "set 0192=0x7FFF"} << "analog3_V" << QJsonValue(QJsonValue::Null);
}

void TstCtl::readShowsValuesAndMarks()
{
    QFETCH(QStringList, simCommands);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    for (const QString &c : simCommands)
        QVERIFY2(m_sim->command(c), qPrintable(m_sim->error()));
    const Result r = ctl({"read", "--json", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QVERIFY2(doc.contains(key), qPrintable(r.out));
    QCOMPARE(doc.value(key), value);
    // A null names itself in the status, as in a log.
    const QString status = doc.value("status").toString();
    QVERIFY2(value.isNull() ? status.startsWith("错误") && status.contains(key.section('_', 0, 0))
                            : status == "ok",
             qPrintable(status));
}

void TstCtl::readAsTableAndCsv()
{
    Result r = ctl({"read", "ch1", "ch2", "module_temp", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.trimmed().split(u'\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("ch1 ") && lines[0].endsWith(" 25.3"));
    QVERIFY(lines[2].startsWith("module_temp ") && lines[2].endsWith(" 26.8"));
    QVERIFY(lines[2].contains("模块温度"));

    r = ctl({"read", "--csv", "ch1", "ch2", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    const QStringList csv = r.out.split(u'\n');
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

void TstCtl::dumpLoadClonesOntoSecondModule()
{
    // The source differs from the factory state in every section.
    m_sim = startSim({"--set", "0050=-100", "--set", "00DC=0x10", "--set", "0259=0", "--set", "02F8=15",
                      "--set", "017C=-3", "--set", "05F0=3000", "--set", "010C=2", "--set", "00CB=0x40"},
                     m_log);
    QVERIFY(m_sim);
    const QString targetLog = m_dir.filePath("target.log");
    auto target =
        startSim({"--station", "5", "--set", "003C=500", "--set", "00C9=0x2A", "--set", "00DC=0x1F", "--set",
                  "02F9=-5", "--set", "017E=12", "--set", "07D2=0", "--set", "010B=7", "--set", "0023=2"},
                 targetLog);
    QVERIFY(target);

    const QString backup = m_dir.filePath("backup.json");
    Result r = ctl({"dump", backup, "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    QFile file(backup);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray source = file.readAll();
    const QJsonObject doc = QJsonDocument::fromJson(source).object();
    QCOMPARE(doc.value("id").toInt(), 0x5A4D);
    QCOMPARE(doc.value("settings").toObject().value("sensor_type").toString(), "K");
    QCOMPARE(doc.value("settings").toObject().value("lower1").toDouble(), -10.0);
    QCOMPARE(doc.value("calibration").toObject().value("offset1").toDouble(), 1.5);
    QCOMPARE(doc.value("communication").toObject().value("port2_stop_bits").toString(), "2.0");

    r = ctl({"load", backup, "--include-comm", "--station", "5", "--port", target->device()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("重启模块后生效"), qPrintable(r.out));
    QVERIFY2(r.out.contains("站地址未写入 (模块保持 5，文件为 1)"), qPrintable(r.out));
    QVERIFY2(r.out.contains("sensor_type: NTC(1K) -> K"), qPrintable(r.out));

    // Written are only the registers that differed; the offsets went as one request.
    QStringList writes = received(targetLog).filter(QRegularExpression("^05 (06|10)"));
    QVERIFY2(writes.filter(QRegularExpression("^05 10 02 F8 00 02")).size() == 1,
             qPrintable(writes.join('\n')));
    QVERIFY(writes.filter(QRegularExpression("^05 06 05 F0 0B B8")).size() == 1);
    // The clone keeps its own station: two modules of one address would share the bus.
    QVERIFY(writes.filter(QRegularExpression("^05 06 00 1E")).isEmpty());
    QVERIFY(writes.filter(QRegularExpression("^05 06 00 20")).isEmpty());

    r = ctl({"dump", "-", "--station", "5", "--port", target->device()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.toUtf8(), QByteArray(source).replace("\"station\": 1,", "\"station\": 5,"));
    // After a restart it answers at station 5 still.
    QCOMPARE(ctl({"restart", "--station", "5", "--port", target->device()}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        ctl({"get", "station", "--station", "5", "--timeout", "300", "--port", target->device()}).out,
        QStringLiteral("station=5\n"), 10000);
    r = ctl({"load", backup, "--include-comm", "--include-station", "--dry-run", "--station", "5", "--port",
             target->device()});
    QVERIFY2(r.out.contains("station: 5 -> 1"), qPrintable(r.out));

    const qsizetype before = received(targetLog).size();
    r = ctl({"load", backup, "--include-comm", "--station", "5", "--port", target->device()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("站地址未写入 (模块保持 5，文件为 1)，需要时加 --include-station\n"));
    QVERIFY(functions(received(targetLog).mid(before)).filter(QRegularExpression("06|10")).isEmpty());
}

void TstCtl::loadLeavesCommunicationAloneUnlessAsked()
{
    const QString file = m_dir.filePath("comm.json");
    writeFile(file, R"({"communication": {"parity": "EVEN", "port2_baud": "115200"},
                        "calibration": {"offset2": -0.5}})");
    const Result r = ctl({"load", file, "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("通信参数未写入"), qPrintable(r.out));
    QVERIFY(m_sim->command("get 0023"));
    QCOMPARE(m_sim->lastLines(), QStringList{"0023=0"});
    QVERIFY(m_sim->command("get 02F9"));
    QCOMPARE(m_sim->lastLines(), QStringList{"02F9=65531"});
}

void TstCtl::dryRunSendsNoWrite()
{
    const QString file = m_dir.filePath("dry.json");
    writeFile(file, R"({"settings": {"sensor_type": "PT1000", "upper3": 250.5},
                        "communication": {"baud": "19200"}})");
    const Result r = ctl({"load", file, "--dry-run", "--include-comm", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("sensor_type: PT100 -> PT1000") && r.out.contains("upper3: 100 -> 250.5") &&
                 r.out.contains("baud: 9600 -> 19200") && r.out.contains("试运行"),
             qPrintable(r.out));
    const QStringList frames = received(m_log);
    QVERIFY(!frames.isEmpty()); // it read the module to compare
    QCOMPARE(functions(frames).filter(QRegularExpression("06|10")), QStringList());
    QVERIFY(m_sim->command("get 00DC"));
    QCOMPARE(m_sim->lastLines(), QStringList{"00DC=0"});
}

void TstCtl::badFileIsRefusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    QTest::newRow("not JSON") << QByteArray("{\"settings\": ") << "不是有效的 JSON 文档";
    QTest::newRow("not an object") << QByteArray("[1, 2]") << "文档应为 JSON 对象";
    QTest::newRow("unknown section") << QByteArray(R"({"extras": {}})") << "extras: 未知的名称";
    QTest::newRow("section not an object") << QByteArray(R"({"settings": 5})") << "settings: 应为 JSON 对象";
    QTest::newRow("unknown key") << QByteArray(R"({"settings": {"colour": 1}})")
                                 << "settings.colour: 未知的名称";
    QTest::newRow("key in the wrong section")
        << QByteArray(R"({"settings": {"station": 2}})") << "settings.station: 未知的名称";
    QTest::newRow("live value") << QByteArray(R"({"settings": {"ch1": 2}})") << "settings.ch1: 未知的名称";
    QTest::newRow("text for a number")
        << QByteArray(R"({"settings": {"upper1": "100"}})") << "settings.upper1: 应为数字";
    QTest::newRow("code beyond 16 bits") << QByteArray(R"({"settings": {"sensor_type": 65536}})")
                                         << "settings.sensor_type: 应为以下之一: PT100, PT1000, K";
    QTest::newRow("unknown list text") << QByteArray(R"({"settings": {"analog_enable2": "maybe"}})")
                                       << "settings.analog_enable2: 应为以下之一: off, on";
    QTest::newRow("unsupported baud")
        << QByteArray(R"({"communication": {"baud": "300"}})") << "communication.baud: 应为以下之一: 1200";
    QTest::newRow("null") << QByteArray(R"({"calibration": {"b_value": null}})")
                          << "calibration.b_value: 应为数字";
    QTest::newRow("station out of range") << QByteArray(R"({"communication": {"station": 300}})")
                                          << "communication.station: 超出范围 (1 ~ 247)";
    QTest::newRow("tenths out of range") << QByteArray(R"({"calibration": {"offset1": 3276.8}})")
                                         << "calibration.offset1: 超出范围 (-3276.8 ~ 3276.7)";
    QTest::newRow("B value zero") << QByteArray(R"({"calibration": {"b_value": 0}})")
                                  << "calibration.b_value: 超出范围 (1 ~ 65535)";
    QTest::newRow("second decimal") << QByteArray(R"({"calibration": {"offset1": 1.25}})")
                                    << "calibration.offset1: 最多一位小数";
    QTest::newRow("fraction of a whole number")
        << QByteArray(R"({"calibration": {"fullscale1": 1.5}})") << "calibration.fullscale1: 应为整数";
    QTest::newRow("another module") << QByteArray(R"({"module": "KV9999"})") << "module: 应为 \"KV7310\"";
    // One bad key among good ones: the good ones are not written either.
    QTest::newRow("bad among good") << QByteArray(R"({"settings": {"sensor_type": "K", "upper1": 1e9}})")
                                    << "settings.upper1: 超出范围";
}

void TstCtl::badFileIsRefusedBeforeAnythingIsSent()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString file = m_dir.filePath("bad.json");
    writeFile(file, content);
    const Result r = ctl({"load", file, "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.err.contains("未写入任何值"));
    // The module is listening: a read right after shows up as the only request it took.
    QCOMPARE(ctl({"get", "id", "--port", m_sim->device()}).exitCode, 0);
    QCOMPARE(received(m_log), QStringList{"01 03 00 21 00 01 D4 00"});
}

void TstCtl::setAndGet()
{
    Result r = ctl({"set", "offset1=-0.5", "sensor_type=NTC(1K)", "analog_type2=0~10V", "parity=even",
                    "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("重启模块后生效"), qPrintable(r.out));
    QVERIFY(received(m_log).contains("01 06 02 F8 FF FB 09 F0"));
    QVERIFY(m_sim->command("get 00C9"));
    QCOMPARE(m_sim->lastLines(), QStringList{"00C9=45"});

    r = ctl({"get", "offset1", "sensor_type", "analog_type2", "parity", "b_value", "ch1", "--port",
             m_sim->device()});
    QCOMPARE(r.exitCode, 0);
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
    QCOMPARE(ctl({"get", "id", "--port", m_sim->device()}).exitCode, 0);
    QCOMPARE(received(m_log), QStringList{"01 03 00 21 00 01 D4 00"});
}

void TstCtl::moduleFailuresExitOne_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // a pattern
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
    const Result r = ctl(args + QStringList{"--timeout", "300", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QRegularExpression(message)), qPrintable(r.err));
    QVERIFY(r.err.contains(m_sim->device()));
}

void TstCtl::restartTakesTheWindowsGuardAndPortMap()
{
    QCOMPARE(ctl({"restart", "--port", m_sim->device()}).exitCode, 0);
    QVERIFY(received(m_log).contains("01 06 00 25 55 AA 27 2E"));

    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "kv7310tool", "kv7310tool");
        store.setValue("Module/RestartGuard", "0x1234");
        store.setValue("Ports/COM7", m_sim->device());
    }
    // The simulated module wants the default and refuses any other value.
    const Result r = ctl({"restart", "--port", "COM7"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("从站返回异常: 03 非法数据值"), qPrintable(r.err));
    QVERIFY2(received(m_log).filter(QRegularExpression("^01 06 00 25 12 34")).size() == 1,
             qPrintable(received(m_log).join('\n')));
    const Result ports = ctl({"ports"});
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
    for (const QStringList &rs485 : {QStringList{"--rs485"}, QStringList{"--rs485=2,3"}}) {
        r = ctl(QStringList{"get", "ch1", "--port", m_sim->device()} + rs485);
        QCOMPARE(r.out, QStringLiteral("ch1=25.3\n"));
        QCOMPARE(r.err.count(refused), 1);
    }
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "kv7310tool", "kv7310tool");
        store.setValue("Ports/COM8", m_sim->device());
        store.setValue("Ports/COM8_RS485", "0,0");
    }
    r = ctl({"get", "ch1", "--port", "COM8"});
    QCOMPARE(r.out, QStringLiteral("ch1=25.3\n"));
    QCOMPARE(r.err.count(refused), 1);
    r = ctl({"get", "ch1", "--port", "COM8", "--rs485=x"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("--rs485 的参数无效: x"), qPrintable(r.err));
}

void TstCtl::scanFindsModuleByRateAndStation()
{
    auto sim = startSim({"--baud", "115200", "--station", "17"}, m_dir.filePath("scan.log"));
    QVERIFY(sim);
    QProcess p;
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
    const Result r = ctl({"scan", "--ports", m_sim->device(), "--rates", "9600,19200"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("未找到模块"));
}

void TstCtl::watchLogsCountedSamples()
{
    const QString csv = m_dir.filePath("watch.csv");
    const Result r = ctl({"watch", "ch1", "ch2", "--interval", "0.05", "--count", "3", "--csv", csv, "--port",
                          m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    QCOMPARE(lines.size(), 5); // header, three rows, the empty text after the last line break
    QCOMPARE(lines[0], "time,ch1,ch2,status");
    for (int i = 1; i <= 3; ++i) {
        const QStringList fields = lines[i].split(u',');
        QCOMPARE(fields.size(), 4);
        QVERIFY2(QDateTime::fromString(fields[0], Qt::ISODateWithMs).isValid(), qPrintable(fields[0]));
        QVERIFY(fields[0].contains(QRegularExpression(R"(T\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d)$)")));
        QCOMPARE(fields.mid(1), (QStringList{"25.3", "24.8", "ok"}));
    }
}

void TstCtl::watchEndsCleanlyOnCtrlC()
{
    const QString csv = m_dir.filePath("ctrlc.csv");
    QProcess *p = startCtl({"watch", "ch1", "--interval", "0.05", "--csv", csv, "--port", m_sim->device()});
    QVERIFY(p);
    auto rows = [&] {
        QFile f(csv);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 4, 20000);
    ::kill(static_cast<pid_t>(p->processId()), SIGINT);
    QVERIFY(p->waitForFinished(10000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 130); // as a shell reports Ctrl-C
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.endsWith('\n'));
    for (const QByteArray &line : text.trimmed().split('\n').mid(1))
        QVERIFY2(line.endsWith(",25.3,ok"), line.constData());
    QVERIFY(QString::fromUtf8(p->readAllStandardError())
                .contains(QStringLiteral("已记录 %1 行").arg(text.count('\n') - 1)));
}

void TstCtl::watchKeepsLoggingThroughNoReply()
{
    QVERIFY(m_sim->command("fault silent"));
    const QString csv = m_dir.filePath("silent.csv");
    const Result r = ctl({"watch", "ch1", "ch2", "--interval", "0.05", "--count", "2", "--timeout", "100",
                          "--csv", csv, "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("模块无应答"), qPrintable(r.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split(u'\n');
    QCOMPARE(lines.size(), 3);
    for (const QString &line : lines.mid(1))
        QVERIFY2(line.endsWith(",,,模块无应答"), qPrintable(line)); // the time, no values, the reason
}

void TstCtl::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << QStringList{} << 2 << "缺少子命令";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "kv7310ctl 1.";
    QTest::newRow("unknown subcommand") << QStringList{"erase"} << 2 << "未知的子命令 erase";
    QTest::newRow("unknown option") << QStringList{"read", "--fast"} << 2 << "未知的选项 --fast";
    QTest::newRow("no port") << QStringList{"read"} << 2 << "请用 --port 指定串口";
    QTest::newRow("rate the PC lacks")
        << QStringList{"read", "--baud", "43000"} << 2 << "不支持的波特率: 43000";
    QTest::newRow("bad station") << QStringList{"read", "--station", "248"} << 2 << "--station 的参数无效";
    // Station 0 is broadcast: the module answers a read with its own address, which a master drops.
    QTest::newRow("station 0") << QStringList{"read", "--station", "0"} << 2 << "--station 的参数无效";
    QTest::newRow("unknown live name")
        << QStringList{"read", "offset1", "--port", "COM1"} << 2 << "offset1: 不是实时值的名称";
    QTest::newRow("load without file") << QStringList{"load", "--port", "COM1"} << 2 << "load 需要一个文件名";
    QTest::newRow("missing file") << QStringList{"load", "/nonexistent/x.json"} << 2 << "无法读取文件";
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
    QTest::newRow("load of one station address into all")
        << QStringList{"load", "x.json", "--include-station", "--stations", "1-3", "--port", "COM1"} << 2
        << "--include-station 不能与 --stations 同用";
    QTest::newRow("set of one station address on all")
        << QStringList{"set", "station=4", "--stations", "1-3", "--port", "COM1"} << 2
        << "--stations 时不能写入站地址";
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

bool TstCtl::inPrivateMounts(const QString &script, Result &r)
{
    const QString dir = m_dir.filePath(QStringLiteral("ns-%1").arg(QTest::currentTestFunction()));
    QDir().mkpath(dir);
    QProcess probe;
    probe.start("unshare", {"-rm", "sh", "-c", "mount -t tmpfs -o size=16k tmpfs \"$0\"", dir});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return false;
    QProcess p;
    p.start("unshare", {"-rm", "sh", "-c", script, "sh", program(), dir, m_sim->device()});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return true;
}

QStringList TstCtl::listed(const QString &err, const QString &label)
{
    for (const QString &line : err.split(u'\n'))
        if (const qsizetype at = line.indexOf(label); at >= 0)
            return line.mid(at + label.size()).split(QStringLiteral(", "));
    return {};
}

void TstCtl::oddCodesLoadBackAndARefusedValueIsReportedTruly()
{
    // Newer firmware's sensor type, an analog type and a parity code no list holds.
    m_sim =
        startSim({"--set", "00DC=5", "--set", "00C8=0x99", "--set", "010D=3", "--set", "003C=500"}, m_log);
    QVERIFY(m_sim);
    const QString backup = m_dir.filePath("odd.json");
    Result r = ctl({"dump", backup, "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    QFile file(backup);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(doc.value("format").toInt(), 2);
    QCOMPARE(doc.value("settings").toObject().value("sensor_type"), QJsonValue(5));
    QCOMPARE(doc.value("settings").toObject().value("analog_type1"), QJsonValue(0x99));
    QCOMPARE(doc.value("settings").toObject().value("analog_type2"), QJsonValue("4-20mA"));
    QCOMPARE(doc.value("settings").toObject().value("sensor_enable1"), QJsonValue("on"));
    QCOMPARE(doc.value("communication").toObject().value("port2_parity"), QJsonValue(3));
    r = ctl({"load", backup, "--include-comm", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("模块与文件一致"), qPrintable(r.out + r.err));

    // A module that knows no sensor type 5 refuses it: the values before it in address order
    // are written and confirmed, it and those after are not, and the report says so.
    const QString targetLog = m_dir.filePath("refusing.log");
    auto target = startSim({}, targetLog);
    QVERIFY(target);
    r = ctl({"load", backup, "--port", target->device()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("写入 analog_type1 失败: 从站返回异常: 03 非法数据值"), qPrintable(r.err));
    QCOMPARE(listed(r.err, "已写入并核对: "), QStringList{"upper1"});
    QVERIFY2(listed(r.err, "未写入: ").mid(0, 2) == (QStringList{"analog_type1", "sensor_type"}),
             qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("upper1: 100 -> 50\n"));
    QCOMPARE(registerLine(*target, "003C"), "003C=500");
    QCOMPARE(registerLine(*target, "010D"), "010D=0");
}

void TstCtl::lostLineMidLoadIsReportedTruly()
{
    const QString file = m_dir.filePath("six.json");
    writeFile(file, R"({"settings": {"upper1": 11, "upper2": 12, "upper3": 13, "upper4": 14,
                                     "lower1": -1, "lower2": -2}})");
    // Slow answers, so that the line can be cut while the load is under way.
    QVERIFY(m_sim->command("fault late:150"));
    QProcess *p = startCtl({"load", file, "--timeout", "600", "--port", m_sim->device()});
    QVERIFY(p);
    QTRY_VERIFY_WITH_TIMEOUT(received(m_log).filter(QRegularExpression("^01 06 00 3D")).size() == 1, 20000);
    QVERIFY(m_sim->command("fault silent"));
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitCode(), 1);
    const QString out = QString::fromUtf8(p->readAllStandardOutput());
    const QString err = QString::fromUtf8(p->readAllStandardError());
    QVERIFY2(err.contains("模块无应答"), qPrintable(err));
    QVERIFY(m_sim->command("fault none"));
    const QMap<QString, QString> regs = {{"upper1", "003C"}, {"upper2", "003D"}, {"upper3", "003E"},
                                         {"upper4", "003F"}, {"lower1", "0050"}, {"lower2", "0051"}};
    const QStringList confirmed = listed(err, "已写入并核对: ");
    const QStringList open = listed(err, "已发送、未能核对: ");
    const QStringList notWritten = listed(err, "未写入: ");
    QVERIFY2(confirmed.size() + open.size() + notWritten.size() == 6 && !notWritten.isEmpty(),
             qPrintable(err));
    // Printed as set is exactly what was confirmed; what is "未写入" still holds its old value.
    QStringList printed;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        printed << line.section(u':', 0, 0);
    QCOMPARE(printed, confirmed);
    for (const QString &key : confirmed + notWritten) {
        const QString line = registerLine(*m_sim, regs[key]);
        const bool isOld = line == regs[key] + (key.startsWith("upper") ? "=1000" : "=0");
        QVERIFY2(isOld == notWritten.contains(key), qPrintable(key + ": " + line));
    }
}

void TstCtl::fullDiskLeavesTheBackupUntouched()
{
    // A 64 KB file system, full but for the good backup already on it.
    const QString script = R"sh(set -u
mount -t tmpfs -o size=64k tmpfs "$2" || exit 99
printf 'good backup' > "$2/backup.json"
cat /dev/zero > "$2/fill" 2>/dev/null
"$1" dump "$2/backup.json" --port "$3"; echo "dump=$?"
"$1" watch ch1 --count 2 --interval 0.05 --csv "$2/log.csv" --port "$3"; echo "watch=$?"
echo "backup=$(cat "$2/backup.json")"
echo "files=$(ls -A "$2" | tr '\n' ' ')"
)sh";
    Result r;
    if (!inPrivateMounts(script, r))
        QSKIP("no mount namespace here (unshare -rm refused): full disk not tried");
    QVERIFY2(r.out.contains("dump=1\n") && r.out.contains("watch=1\n"), qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains("backup=good backup\n"), qPrintable(r.out));
    QVERIFY2(r.out.contains("files=backup.json fill log.csv \n"),
             qPrintable(r.out)); // no temporary file left
    QVERIFY2(r.err.contains("No space left on device") && !r.err.contains("已备份到"), qPrintable(r.err));
    QVERIFY2(!r.err.contains("已记录 2 行"), qPrintable(r.err));
}

void TstCtl::specialFileTargetIsWrittenInPlace()
{
    // A device node of this test's own, bound over a file where only this namespace sees it.
    const QString script = R"sh(set -u
: > "$2/node" && mount --bind /dev/null "$2/node" || exit 99
"$1" dump "$2/node" --port "$3"; echo "dump=$?"
test -c "$2/node" && echo "still a device"
echo "files=$(ls -A "$2" | tr '\n' ' ')"
)sh";
    Result r;
    if (!inPrivateMounts(script, r))
        QSKIP("no mount namespace here (unshare -rm refused): device node not tried");
    QVERIFY2(r.out.contains("dump=0\nstill a device\nfiles=node \n"), qPrintable(r.out + r.err));

    // A FIFO gets the document through, and stays a FIFO.
    const QString fifo = m_dir.filePath("doc.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile reader(fifo);
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0 && reader.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    const Result dumped = ctl({"dump", fifo, "--port", m_sim->device()});
    QVERIFY2(dumped.exitCode == 0, qPrintable(dumped.err));
    QVERIFY(QJsonDocument::fromJson(reader.readAll()).object().contains("settings"));
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

void TstCtl::failedStandardOutputExitsOne()
{
    for (const QStringList &args :
         {QStringList{"read", "--json"}, QStringList{"dump", "-"}, QStringList{"get", "id"}}) {
        QProcess p;
        p.setStandardOutputFile("/dev/full");
        p.start(program(), args + QStringList{"--port", m_sim->device()});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        // Told once, whichever of the command and the final flush met the full device.
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.count("无法写入标准输出") == 1, qPrintable(args.join(' ') + ": " + err));
    }
}

void TstCtl::watchKeepsAnExistingLog()
{
    const QString csv = m_dir.filePath("kept.csv");
    writeFile(csv, "yesterday's log\n");
    Result r = ctl({"watch", "--count", "1", "--csv", csv, "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("已存在") && r.err.contains("--append"), qPrintable(r.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("yesterday's log\n"));
    f.close();
    // Overwritten when asked, then appended to: one header, both runs' rows.
    QCOMPARE(ctl({"watch", "--count", "1", "--force", "--csv", csv, "--port", m_sim->device()}).exitCode, 0);
    QCOMPARE(ctl({"watch", "--count", "2", "--interval", "0.05", "--append", "--csv", csv, "--port",
                  m_sim->device()})
                 .exitCode,
             0);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split(u'\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], "time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,status");
    for (const QString &line : lines.mid(1))
        QVERIFY2(line.endsWith(",ok") && line.count(u',') == 9, qPrintable(line));
}

void TstCtl::watchMakesARemovedLogFolderAgain()
{
    const QString folder = m_dir.filePath("removed");
    QVERIFY(QDir().mkpath(folder));
    const QString csv = QDir(folder).filePath("log.csv");
    QProcess *p = startCtl({"watch", "ch1", "--interval", "0.05", "--csv", csv, "--port", m_sim->device()});
    QVERIFY(p);
    auto rows = [&] {
        QFile f(csv);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') - 1 : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 2, 20000);
    QVERIFY(QDir(folder).removeRecursively());
    // The rows go on into a new file at the same path, under its header.
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 2, 20000);
    ::kill(static_cast<pid_t>(p->processId()), SIGINT);
    QVERIFY(p->waitForFinished(10000));
    QCOMPARE(p->exitCode(), 130);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    QCOMPARE(err.count("已不在原处"), 1);
    QVERIFY2(err.contains(QStringLiteral("记录文件 %1 已不在原处，已新建 %1 继续记录").arg(csv)),
             qPrintable(err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("time,ch1,status\n"));
}

void TstCtl::aSecondMasterOnThePortIsRefused()
{
    const QString csv = m_dir.filePath("first.csv");
    QProcess *first =
        startCtl({"watch", "ch1", "--interval", "0.05", "--csv", csv, "--port", m_sim->device()});
    QVERIFY(first);
    auto rows = [&] {
        QFile f(csv);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') - 1 : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 2, 20000);
    const qsizetype before = received(m_log).size();
    for (const QStringList &args :
         {QStringList{"read"}, QStringList{"watch", "--count", "3"}, QStringList{"dump", "-"}}) {
        const Result second = ctl(args + QStringList{"--port", m_sim->device()});
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.contains(QStringLiteral("串口 %1 正被进程 %2 (kv7310ctl) 使用")
                                         .arg(m_sim->device())
                                         .arg(first->processId())),
                 qPrintable(second.err));
        QCOMPARE(second.out, QString());
    }
    const auto afterRows = rows();
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= afterRows + 2, 20000);
    ::kill(static_cast<pid_t>(first->processId()), SIGINT);
    QVERIFY(first->waitForFinished(10000));
    QCOMPARE(first->exitCode(), 130);
    // Every request the module took was the first's, and each of its rows is right.
    const QStringList requests = received(m_log).mid(before);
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
    QProcess p;
    if (::geteuid() == 0) {
        // Root opens anything: the same program as nobody.
        p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", program(), "get", "id",
                            "--port", m_sim->device()});
    } else {
        QCOMPARE(::chmod(QFile::encodeName(m_sim->device()).constData(), 0), 0);
        p.start(program(), {"get", "id", "--port", m_sim->device()});
    }
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("没有权限打开 %1").arg(m_sim->device())) &&
                 err.contains("sudo usermod -aG ") && err.contains("然后注销并重新登录"),
             qPrintable(err));
}

void TstCtl::watchShowsALiveLineOnATerminal()
{
    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty()) QSKIP("script(1) is not installed: no terminal to watch on");
    const QString csv = m_dir.filePath("tty.csv");
    // script(1) gives kv7310ctl a terminal as its standard output.
    QProcess p;
    p.start(script, {"-qefc",
                     QStringList{program(), "watch", "ch1", "ch2", "--count", "2", "--interval", "0.05",
                                 "--csv", csv, "--port", m_sim->device()}
                         .join(' '),
                     "/dev/null"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray shown = p.readAllStandardOutput();
    QVERIFY2(shown.contains("\r\033[Kch1=25.3 ch2=24.8"), shown.constData());
    QVERIFY(!shown.contains("time,")); // the rows went to the file only
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count('\n'), 3);
}

QTEST_GUILESS_MAIN(TstCtl)
#include "tst_ctl.moc"
