/*
 * Drives kv7310ctl's dump and load against simulated modules and checks three things against each
 * other: what the command prints, which frames the module received, and what its registers hold
 * afterwards. Most tests write or dump a JSON file, load it, and then look for write requests in
 * the simulator's log. Load has to read and compare before it writes, send just what differs, and
 * account truthfully for each value when it fails. Exit code 2 stands for a refused file and 1 for
 * a failure while talking to the module.
 */
#include "ctlfixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// kv7310ctl dump and load as a user runs them, against the simulated module on a pseudo-terminal:
// a backup cloned onto a second module, what load leaves alone, and a load cut short told truly.
class TstCtlLoad : public QObject, CtlFixture
{
    Q_OBJECT
private slots:
    // QtTest calls initTestCase once, and init before each test function and again before each of
    // its data rows. A test that needs other register values replaces m_sim with a simulator of
    // its own.
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }

    void dumpLoadClonesOntoSecondModule();
    void loadLeavesCommunicationAloneUnlessAsked();
    void dryRunSendsNoWrite();
    void badFileIsRefusedBeforeAnythingIsSent_data();
    void badFileIsRefusedBeforeAnythingIsSent();
    void oddCodesLoadBackAndARefusedValueIsReportedTruly();
    void lostLineMidLoadIsReportedTruly();
};

// Dumps one module, loads the file into a second one that differs from it, and dumps that one too.
// The two dumps have to agree except for the station.
void TstCtlLoad::dumpLoadClonesOntoSecondModule()
{
    // The source differs from the factory state in every section.
    m_sim = startSim({"--set", "0050=-100", "--set", "00DC=0x10", "--set", "0259=0", "--set", "02F8=15",
                      "--set", "017C=-3", "--set", "05F0=3000", "--set", "010C=2", "--set", "00CB=0x40"},
                     m_log);
    QVERIFY(m_sim);
    const QString targetLog = m_dir.filePath("target.log");
    // The target starts with other values of its own, so the load has to put registers back to the
    // source's value as well as change untouched ones. Its separate log keeps its frames apart
    // from the source's.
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
    // Listed codes are stored as text and scaled values as decimals: 00DC=0x10 becomes "K",
    // 0050=-100 becomes -10.0 and 02F8=15 becomes 1.5.
    QCOMPARE(doc.value("settings").toObject().value("lower1").toDouble(), -10.0);
    QCOMPARE(doc.value("calibration").toObject().value("offset1").toDouble(), 1.5);
    QCOMPARE(doc.value("communication").toObject().value("port2_stop_bits").toString(), "2.0");

    // --station 5 says which module to talk to. The file holds station 1, so here the two disagree
    // on purpose.
    r = ctl({"load", backup, "--include-comm", "--station", "5", "--port", target->device()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("重启模块后生效"), qPrintable(r.out));
    QVERIFY2(r.out.contains("站地址未写入 (模块保持 5，文件为 1)"), qPrintable(r.out));
    QVERIFY2(r.out.contains("sensor_type: NTC(1K) -> K"), qPrintable(r.out));

    // Written are only the registers that differed; the offsets went as one request.
    QStringList writes = received(targetLog).filter(QRegularExpression("^05 (06|10)"));
    // Station 05, function 10 (write multiple registers), start 02F8, count 2. The source changed
    // 02F8 to 15 and the target had 02F9 at -5, so two neighbouring registers differ and share one
    // request.
    QVERIFY2(writes.filter(QRegularExpression("^05 10 02 F8 00 02")).size() == 1,
             qPrintable(writes.join('\n')));
    // Function 06 writes a single register: the source's 3000 is 0BB8 in hex.
    QVERIFY(writes.filter(QRegularExpression("^05 06 05 F0 0B B8")).size() == 1);
    // The clone keeps its own station: two modules of one address would share the bus.
    QVERIFY(writes.filter(QRegularExpression("^05 06 00 1E")).isEmpty());
    QVERIFY(writes.filter(QRegularExpression("^05 06 00 20")).isEmpty());

    r = ctl({"dump", "-", "--station", "5", "--port", target->device()});
    QCOMPARE(r.exitCode, 0);
    // The first backup with nothing but the station line altered is the expected text, so any
    // value the load missed or changed by mistake shows up here.
    QCOMPARE(r.out.toUtf8(), QByteArray(source).replace("\"station\": 1,", "\"station\": 5,"));
    // After a restart it answers at station 5 still.
    QCOMPARE(ctl({"restart", "--station", "5", "--port", target->device()}).exitCode, 0);
    // The module may not answer at once after a restart, so the command is repeated until it does,
    // for up to ten seconds. The short timeout keeps each failed try brief.
    QTRY_COMPARE_WITH_TIMEOUT(
        ctl({"get", "station", "--station", "5", "--timeout", "300", "--port", target->device()}).out,
        QStringLiteral("station=5\n"), 10000);
    // Asking for the station shows the change that was held back before. The dry run leaves the
    // module at 5, which the next load relies on to reach it.
    r = ctl({"load", backup, "--include-comm", "--include-station", "--dry-run", "--station", "5", "--port",
             target->device()});
    QVERIFY2(r.out.contains("station: 5 -> 1"), qPrintable(r.out));

    // The log goes on growing, so the count taken here marks where the second load's frames begin.
    const qsizetype before = received(targetLog).size();
    r = ctl({"load", backup, "--include-comm", "--station", "5", "--port", target->device()});
    QCOMPARE(r.exitCode, 0);
    // The whole output is the note about the station: with nothing left to change, no value is
    // listed.
    QCOMPARE(r.out, QStringLiteral("站地址未写入 (模块保持 5，文件为 1)，需要时加 --include-station\n"));
    // Neither write function appears, so loading the same file twice sends no write the second
    // time.
    QVERIFY(functions(received(targetLog).mid(before)).filter(QRegularExpression("06|10")).isEmpty());
}

void TstCtlLoad::loadLeavesCommunicationAloneUnlessAsked()
{
    const QString file = m_dir.filePath("comm.json");
    // A file may hold just some sections and keys. Here one section needs --include-comm and the
    // other does not, so one load shows both outcomes.
    writeFile(file, R"({"communication": {"parity": "EVEN", "port2_baud": "115200"},
                        "calibration": {"offset2": -0.5}})");
    const Result r = ctl({"load", file, "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("通信参数未写入"), qPrintable(r.out));
    // Asks the simulator itself and not kv7310ctl, so the result doesn't depend on the program
    // under test.
    QVERIFY(m_sim->command("get 0023"));
    QCOMPARE(m_sim->lastLines(), QStringList{"0023=0"});
    QVERIFY(m_sim->command("get 02F9"));
    // Tenths in two's complement: -0.5 is -5, and 65536 - 5 = 65531.
    QCOMPARE(m_sim->lastLines(), QStringList{"02F9=65531"});
}

void TstCtlLoad::dryRunSendsNoWrite()
{
    const QString file = m_dir.filePath("dry.json");
    writeFile(file, R"({"settings": {"sensor_type": "PT1000", "upper3": 250.5},
                        "communication": {"baud": "19200"}})");
    const Result r = ctl({"load", file, "--dry-run", "--include-comm", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    // The report has to look like that of a real load, the communication value included, with a
    // note that this was a trial.
    QVERIFY2(r.out.contains("sensor_type: PT100 -> PT1000") && r.out.contains("upper3: 100 -> 250.5") &&
                 r.out.contains("baud: 9600 -> 19200") && r.out.contains("试运行"),
             qPrintable(r.out));
    const QStringList frames = received(m_log);
    QVERIFY(!frames.isEmpty()); // it read the module to compare
    // Compared with an empty list, and not just tested for emptiness, so that a failure prints the
    // write functions that were found.
    QCOMPARE(functions(frames).filter(QRegularExpression("06|10")), QStringList());
    QVERIFY(m_sim->command("get 00DC"));
    // sensor_type still holds code 0, the PT100 that the report gave as the old value.
    QCOMPARE(m_sim->lastLines(), QStringList{"00DC=0"});
}

void TstCtlLoad::badFileIsRefusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QByteArray>("content");
    // Looked for within standard error, so a message may stop early, as those do that give just
    // the start of a list of allowed values.
    QTest::addColumn<QString>("message");

    QTest::newRow("not JSON") << QByteArray("{\"settings\": ") << "不是有效的 JSON 文档";
    QTest::newRow("not an object") << QByteArray("[1, 2]") << "文档应为 JSON 对象";
    QTest::newRow("unknown section") << QByteArray(R"({"extras": {}})") << "extras: 未知的名称";
    QTest::newRow("section not an object") << QByteArray(R"({"settings": 5})") << "settings: 应为 JSON 对象";
    QTest::newRow("unknown key") << QByteArray(R"({"settings": {"colour": 1}})")
                                 << "settings.colour: 未知的名称";
    // station is a known name, but it belongs to communication; a key is looked up within its own
    // section.
    QTest::newRow("key in the wrong section")
        << QByteArray(R"({"settings": {"station": 2}})") << "settings.station: 未知的名称";
    // ch1 is a name that watch accepts, but it is a measured value and nothing that can be loaded.
    QTest::newRow("live value") << QByteArray(R"({"settings": {"ch1": 2}})") << "settings.ch1: 未知的名称";
    QTest::newRow("text for a number")
        << QByteArray(R"({"settings": {"upper1": "100"}})") << "settings.upper1: 应为数字";
    // A number can stand for a code missing from the list, as
    // oddCodesLoadBackAndARefusedValueIsReportedTruly shows with 5. 65536 is the first that no
    // longer fits a 16-bit register.
    QTest::newRow("code beyond 16 bits") << QByteArray(R"({"settings": {"sensor_type": 65536}})")
                                         << "settings.sensor_type: 应为以下之一: PT100, PT1000, K";
    QTest::newRow("unknown list text") << QByteArray(R"({"settings": {"analog_enable2": "maybe"}})")
                                       << "settings.analog_enable2: 应为以下之一: off, on";
    QTest::newRow("unsupported baud")
        << QByteArray(R"({"communication": {"baud": "300"}})") << "communication.baud: 应为以下之一: 1200";
    // null counts as a wrong value, not as a key left out.
    QTest::newRow("null") << QByteArray(R"({"calibration": {"b_value": null}})")
                          << "calibration.b_value: 应为数字";
    QTest::newRow("station out of range") << QByteArray(R"({"communication": {"station": 300}})")
                                          << "communication.station: 超出范围 (1 ~ 247)";
    // 3276.8 would be 32768 tenths, one more than a signed 16-bit register holds; 3276.7 gives
    // 32767 and is the last that fits.
    QTest::newRow("tenths out of range") << QByteArray(R"({"calibration": {"offset1": 3276.8}})")
                                         << "calibration.offset1: 超出范围 (-3276.8 ~ 3276.7)";
    QTest::newRow("B value zero") << QByteArray(R"({"calibration": {"b_value": 0}})")
                                  << "calibration.b_value: 超出范围 (1 ~ 65535)";
    // 1.25 would be 12.5 tenths. It is refused and not rounded, so the module never gets a value
    // the file doesn't state.
    QTest::newRow("second decimal") << QByteArray(R"({"calibration": {"offset1": 1.25}})")
                                    << "calibration.offset1: 最多一位小数";
    QTest::newRow("fraction of a whole number")
        << QByteArray(R"({"calibration": {"fullscale1": 1.5}})") << "calibration.fullscale1: 应为整数";
    QTest::newRow("another module") << QByteArray(R"({"module": "KV9999"})") << "module: 应为 \"KV7310\"";
    // One bad key among good ones: the good ones are not written either.
    QTest::newRow("bad among good") << QByteArray(R"({"settings": {"sensor_type": "K", "upper1": 1e9}})")
                                    << "settings.upper1: 超出范围";
}

// Each row has to end with 2, name the bad key and say that nothing was written. The log then has
// to confirm that last statement.
void TstCtlLoad::badFileIsRefusedBeforeAnythingIsSent()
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
    // Station 01, function 03 (read), register 0021, count 1, then two checksum bytes. As this is
    // the whole log, the refused load did not even read from the module.
    QCOMPARE(received(m_log), QStringList{"01 03 00 21 00 01 D4 00"});
}

void TstCtlLoad::oddCodesLoadBackAndARefusedValueIsReportedTruly()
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
    // A code without a text in the list is stored as a plain number, so nothing is lost in the
    // backup; 0x99 is stored as 153 in the same way.
    QCOMPARE(doc.value("settings").toObject().value("sensor_type"), QJsonValue(5));
    QCOMPARE(doc.value("settings").toObject().value("analog_type1"), QJsonValue(0x99));
    // Codes that are in the list keep their text, even next to one that isn't.
    QCOMPARE(doc.value("settings").toObject().value("analog_type2"), QJsonValue("4-20mA"));
    QCOMPARE(doc.value("settings").toObject().value("sensor_enable1"), QJsonValue("on"));
    QCOMPARE(doc.value("communication").toObject().value("port2_parity"), QJsonValue(3));
    // Loaded back into the module it came from. --include-comm is needed for the odd parity code
    // to be compared as well.
    r = ctl({"load", backup, "--include-comm", "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("模块与文件一致"), qPrintable(r.out + r.err));

    // A module that knows no sensor type 5 refuses it: the values before it in address order
    // are written and confirmed, it and those after are not, and the report says so.
    const QString targetLog = m_dir.filePath("refusing.log");
    auto target = startSim({}, targetLog);
    QVERIFY(target);
    // In address order upper1 (003C) comes first, then analog_type1 (00C8), then sensor_type
    // (00DC). The module already refuses 0x99 for analog_type1, so the load stops there and
    // sensor_type is not sent.
    r = ctl({"load", backup, "--port", target->device()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("写入 analog_type1 失败: 从站返回异常: 03 非法数据值"), qPrintable(r.err));
    QCOMPARE(listed(r.err, "已写入并核对: "), QStringList{"upper1"});
    // Just the first two names are compared, as the list may go on with later values.
    QVERIFY2(listed(r.err, "未写入: ").mid(0, 2) == (QStringList{"analog_type1", "sensor_type"}),
             qPrintable(r.err));
    // Standard output lists what was really changed: the file's 50 is confirmed, and the refused
    // value appears on standard error alone.
    QCOMPARE(r.out, QStringLiteral("upper1: 100 -> 50\n"));
    QCOMPARE(registerLine(*target, "003C"), "003C=500");
    // 010D holds the parity code 3 in the file, but without --include-comm it stays as it was.
    QCOMPARE(registerLine(*target, "010D"), "010D=0");
}

// Cuts the connection while values are being written, then compares each name the program reports
// with the register behind it.
void TstCtlLoad::lostLineMidLoadIsReportedTruly()
{
    const QString file = m_dir.filePath("six.json");
    // Each new value differs from what the module starts with, so the register alone tells whether
    // a write took place.
    writeFile(file, R"({"settings": {"upper1": 11, "upper2": 12, "upper3": 13, "upper4": 14,
                                     "lower1": -1, "lower2": -2}})");
    // Slow answers, so that the line can be cut while the load is under way.
    QVERIFY(m_sim->command("fault late:150"));
    // Started without waiting for its end, so the test can act on the simulator while the load
    // runs.
    QProcess *p = startCtl({"load", file, "--timeout", "600", "--port", m_sim->device()});
    QVERIFY(p);
    // 003D is upper2, the second value in address order. Once its write is in the log, the load is
    // under way with others still to come.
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
    // The three lists together have to account for all six values. At least one must be unwritten,
    // or the cut came too late to test anything.
    QVERIFY2(confirmed.size() + open.size() + notWritten.size() == 6 && !notWritten.isEmpty(),
             qPrintable(err));
    // Printed as set is exactly what was confirmed; what is "未写入" still holds its old value.
    QStringList printed;
    // Takes the name before the colon, so a line such as "upper1: 100 -> 11" gives "upper1".
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        printed << line.section(u':', 0, 0);
    QCOMPARE(printed, confirmed);
    // Values sent but not confirmed are left out: the module may or may not have stored them
    // before it fell silent, so either content is right.
    for (const QString &key : confirmed + notWritten) {
        const QString line = registerLine(*m_sim, regs[key]);
        // The starting values are 100.0 for the upper limits, held as 1000 tenths, and 0 for the
        // lower ones.
        const bool isOld = line == regs[key] + (key.startsWith("upper") ? "=1000" : "=0");
        // Checks both directions at once: an unwritten value must still be the old one, and a
        // confirmed value must no longer be.
        QVERIFY2(isOld == notWritten.contains(key), qPrintable(key + ": " + line));
    }
}

QTEST_GUILESS_MAIN(TstCtlLoad)
#include "tst_ctlload.moc"
