#include "ctlrun.h"
#include "linerelay.h"
#include "simprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <stdlib.h>

// kv7310ctl on a line as a bus has it: silence between frames, answers that come late, adapters
// that echo, devices that vanish, several modules. The line between kv7310ctl and the simulated
// modules is a relay that paces and timestamps every byte.
class TstCtlBus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void silenceBeforeEveryRequest_data();
    void silenceBeforeEveryRequest();
    void lateAnswerNeverLandsInAnotherColumn();
    void scanWaitsForAModuleWithinTheTimeout();
    void echoAloneIsNoReply();
    void echoedLineWorks();
    void watchResumesAfterUnplug();
    void scanFindsModuleThatIgnoresStationZero_data();
    void scanFindsModuleThatIgnoresStationZero();
    void scanListsEveryModuleOfABus();
    void badStationListIsUsageError();
    void lateAnswerNeverReachesTheNextProcess();
    void severalStationsReadAndWatched();
    void watchFollowsTheAdapterByItsIdentity();
    void severalStationsBackedUpAndRestored();
    void deadAddressCostsOnlyItsBudget();

private:
    using Result = CtlResult;
    static QString program() { return CtlProgram(); }
    Result ctl(const QStringList &args);
    std::unique_ptr<SimProcess> startSim(const QStringList &extra);
    QString logText() const;
    // Modules at stations 2, 5 and 7 on one line, CH1 of each 20.<station>.
    bool startBus(LineRelay &relay, std::vector<std::unique_ptr<SimProcess>> &sims);

    QTemporaryDir m_dir;
    QString m_log;
    int m_sims = 0;
};

void TstCtlBus::initTestCase()
{
    if (SimProcess::program().isEmpty() || program().isEmpty())
        QSKIP("kv7310sim or kv7310ctl is not built (KV7310SIM, KV7310CTL unset)");
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
}

void TstCtlBus::init()
{
    m_log = m_dir.filePath(QStringLiteral("%1.log").arg(QTest::currentTestFunction()));
    QFile::remove(m_log);
}

TstCtlBus::Result TstCtlBus::ctl(const QStringList &args)
{
    // Where the time-out is not what a case tries, the module gets far longer than a second: with
    // thirty tests at once under sanitizers, its answer can come late.
    const bool timed = args.contains(QStringLiteral("--timeout")) || args.value(0) == QLatin1String("scan");
    return RunCtl(timed ? args : args + QStringList{"--timeout", "10000"}, 120000);
}

std::unique_ptr<SimProcess> TstCtlBus::startSim(const QStringList &extra)
{
    auto sim = std::make_unique<SimProcess>();
    if (!sim->start(QStringList{"--freeze", "--log", m_log} + extra)) {
        qWarning("%s", qPrintable(sim->error()));
        return nullptr;
    }
    return sim;
}

QString TstCtlBus::logText() const
{
    QFile f(m_log);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The rows of a log written so far, its header left out.
static QStringList logRows(const QString &csv)
{
    QFile f(csv);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed().split(u'\n').mid(1)
                                       : QStringList();
}

bool TstCtlBus::startBus(LineRelay &relay, std::vector<std::unique_ptr<SimProcess>> &sims)
{
    for (const int station : {2, 5, 7}) {
        sims.push_back(startSim(
            {"--station", QString::number(station), "--set", QStringLiteral("0028=%1").arg(200 + station)}));
        if (!sims.back() || !relay.addModule(sims.back()->device())) return false;
    }
    return relay.start();
}

void TstCtlBus::silenceBeforeEveryRequest_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("9600") << 9600;
    QTest::newRow("115200") << 115200;
}

// Modbus RTU wants 3.5 characters of silence before a request (1.75 ms above 19200 baud): timed
// on the line, from the last byte of the reply to the first of the next request.
void TstCtlBus::silenceBeforeEveryRequest()
{
    QFETCH(int, baud);
    auto sim = startSim({"--baud", QString::number(baud)});
    QVERIFY(sim);
    LineRelay::Options o;
    o.baud = baud;
    LineRelay relay(o);
    QVERIFY2(relay.addModule(sim->device()) && relay.start(), qPrintable(relay.error()));
    // Reads of unrelated registers: one request each.
    const Result r = ctl({"get", "id", "ch1", "offset1", "sensor_type", "b_value", "upper1", "--baud",
                          QString::number(baud), "--port", relay.path()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QList<double> gaps = GapsBeforeRequests(relay.bursts());
    QCOMPARE(gaps.size(), 5);
    const double minimum = relay.minimumGapNs() / 1e6;
    for (const double g : gaps)
        QVERIFY2(g >= minimum, qPrintable(QStringLiteral("gap %1 ms, at least %2 ms").arg(g).arg(minimum)));
}

// The module answers 150 ms after each request, 50 ms past the time-out: each answer must be let
// go, never taken for the next read's (ch1's 25.3 in the module temperature's column, say).
void TstCtlBus::lateAnswerNeverLandsInAnotherColumn()
{
    auto sim = startSim({"--fault", "late:150"});
    QVERIFY(sim);
    const QString csv = m_dir.filePath("late.csv");
    const Result r = ctl({"watch", "ch1", "module_temp", "--interval", "0.05", "--count", "4", "--timeout",
                          "100", "--csv", csv, "--port", sim->device()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("模块无应答"), qPrintable(r.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split(u'\n');
    QCOMPARE(lines.size(), 5);
    // Only the time and the reason: no value in any column.
    for (const QString &line : lines.mid(1))
        QVERIFY2(line.endsWith(",,,模块无应答"), qPrintable(line));

    // Answered in time again, the same reads are right at once.
    QVERIFY(sim->command("fault none"));
    const Result again = ctl({"get", "ch1", "module_temp", "--port", sim->device()});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QStringLiteral("ch1=25.3\nmodule_temp=26.8\n"));
}

// scan waits as long as any other subcommand: a module that answers within the time-out is found,
// and its answer does not stay behind for the next call.
void TstCtlBus::scanWaitsForAModuleWithinTheTimeout()
{
    auto sim = startSim({"--fault", "late:150", "--set", "02F8=1"});
    QVERIFY(sim);
    const Result r = ctl({"scan", "--ports", sim->device(), "--rates", "9600"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QRegularExpression(R"(9600 +站 1 +ID 23117)")), qPrintable(r.out));
    QVERIFY(sim->command("fault none"));
    const Result get = ctl({"get", "offset1", "--port", sim->device()});
    QCOMPARE(get.out, QStringLiteral("offset1=0.1\n"));
}

// An adapter that hears itself, and no module: the copy of the request is not its answer.
void TstCtlBus::echoAloneIsNoReply()
{
    LineRelay::Options o;
    o.echo = true;
    LineRelay relay(o);
    QVERIFY(relay.start());
    for (const QStringList &args :
         {QStringList{"restart"}, QStringList{"set", "offset1=0.5"}, QStringList{"get", "id"}}) {
        const Result r = ctl(args + QStringList{"--timeout", "200", "--port", relay.path()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("模块无应答"), qPrintable(r.err));
        QVERIFY(!r.out.contains("已发送重启命令"));
    }
}

// With a module behind the echoing adapter, reads and writes go through as on any line.
void TstCtlBus::echoedLineWorks()
{
    auto sim = startSim({});
    QVERIFY(sim);
    LineRelay::Options o;
    o.echo = true;
    LineRelay relay(o);
    QVERIFY2(relay.addModule(sim->device()) && relay.start(), qPrintable(relay.error()));
    Result r = ctl({"set", "offset1=0.5", "--port", relay.path()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = ctl({"get", "offset1", "ch1", "--port", relay.path()});
    QCOMPARE(r.out, QStringLiteral("offset1=0.5\nch1=25.8\n"));
    r = ctl({"restart", "--port", relay.path()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.contains("已发送重启命令"));
    QVERIFY(logText().contains("RX 01 06 00 25 55 AA"));
}

// The adapter is pulled during a watch and plugged in again: the rows in between have only their
// time, and the log goes on with values once the device is back.
void TstCtlBus::watchResumesAfterUnplug()
{
    auto sim = startSim({});
    QVERIFY(sim);
    LineRelay::Options o;
    o.link = m_dir.filePath("ttyUSB-watch");
    LineRelay relay(o);
    QVERIFY2(relay.addModule(sim->device()) && relay.start(), qPrintable(relay.error()));
    const QString csv = m_dir.filePath("unplug.csv");
    QProcess p;
    p.start(program(), {"watch", "ch1", "--interval", "0.1", "--count", "200", "--timeout", "200", "--csv",
                        csv, "--port", relay.path()});
    QVERIFY(p.waitForStarted());
    auto rows = [&] { return logRows(csv); };
    // Rows of "time,ch1,status": a value and "ok", or no value and what failed.
    const QRegularExpression valueRow(QStringLiteral(",25\\.3,ok$"));
    const QRegularExpression gapRow(QStringLiteral("^[^,]+,,[^,]+$"));
    auto empty = [&] { return int(rows().filter(gapRow).size()); };
    QTRY_VERIFY_WITH_TIMEOUT(rows().size() >= 3, 20000);
    relay.unplug();
    QTRY_VERIFY_WITH_TIMEOUT(empty() >= 3, 20000);
    QVERIFY(relay.plug());
    const int before = int(rows().size());
    QTRY_VERIFY_WITH_TIMEOUT(rows().size() >= before + 3 && rows().last().contains(valueRow), 20000);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(10000));
    const QStringList all = rows();
    // Values, then the gap, then values again.
    QVERIFY2(all.first().contains(valueRow), qPrintable(all.first()));
    QVERIFY2(all.last().contains(valueRow), qPrintable(all.last()));
    const qsizetype firstGap = all.indexOf(gapRow);
    QVERIFY(firstGap > 0);
    QVERIFY(all.mid(firstGap).filter(valueRow).size() >= 3);
    // Every row is one or the other.
    QCOMPARE(all.filter(valueRow).size() + all.filter(gapRow).size(), all.size());
    // What failed names the port once: a port that cannot be opened is told as it is.
    const QStringList told = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!told.filter(relay.path()).isEmpty());
    for (const QString &line : told)
        QVERIFY2(line.count(relay.path()) <= 1, qPrintable(line));
}

void TstCtlBus::scanFindsModuleThatIgnoresStationZero_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("scanArgs");
    QTest::newRow("ignores station 0, --station given")
        << "station0:ignore" << QStringList{"--station", "17"};
    QTest::newRow("answers station 0 as 0") << "station0:zero" << QStringList{};
}

// The station comes from the station register's data, not from the reply's address byte; a module
// deaf to station 0 is asked at the station the user names.
void TstCtlBus::scanFindsModuleThatIgnoresStationZero()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, scanArgs);
    auto sim = startSim({"--station", "17", "--fault", fault});
    QVERIFY(sim);
    const Result r =
        ctl(QStringList{"scan", "--ports", sim->device(), "--rates", "9600", "--timeout", "200"} + scanArgs);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QRegularExpression(R"(9600 +站 17 +ID 23117)")), qPrintable(r.out));
}

// Three modules on one line: each found at its own station, none taken for another.
void TstCtlBus::scanListsEveryModuleOfABus()
{
    std::vector<std::unique_ptr<SimProcess>> sims;
    LineRelay::Options o;
    o.link = m_dir.filePath("ttyUSB-bus");
    LineRelay relay(o);
    for (const int station : {2, 5, 7}) {
        sims.push_back(startSim(
            {"--station", QString::number(station), "--set", QStringLiteral("0021=%1").arg(1000 + station)}));
        QVERIFY(sims.back());
        QVERIFY(relay.addModule(sims.back()->device()));
    }
    QVERIFY(relay.start());
    const Result r = ctl({"scan", "--stations", "1-8", "--rates", "9600", "--timeout", "200", "--ports",
                          "COM9", "--port", "COM9=" + relay.path()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList lines = r.out.trimmed().split(u'\n');
    QCOMPARE(lines.size(), 3);
    for (const int station : {2, 5, 7})
        QVERIFY2(r.out.contains(QRegularExpression(
                     QStringLiteral(R"(COM9 +\S+ +9600 +站 %1 +ID %2)").arg(station).arg(1000 + station))),
                 qPrintable(r.out));
}

void TstCtlBus::badStationListIsUsageError()
{
    for (const char *list : {"0-5", "1-248", "5-1", "a", "1-2-3"}) {
        const Result r = ctl({"scan", "--stations", list, "--ports", "/dev/null"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("--stations 的参数无效: %1").arg(list)), qPrintable(r.err));
    }
}

// A module that answers after the time-out: the process that asked lets its answer go by before it
// closes the port, so the next command (another register of one word) never takes it for its own.
void TstCtlBus::lateAnswerNeverReachesTheNextProcess()
{
    auto sim = startSim({"--fault", "late:250"});
    QVERIFY(sim);
    const Result late = ctl({"get", "ch1", "--timeout", "200", "--port", sim->device()});
    QCOMPARE(late.exitCode, 1);
    QVERIFY(sim->command("fault none"));
    const Result next = ctl({"get", "module_temp", "--port", sim->device()});
    QCOMPARE(next.exitCode, 0);
    QCOMPARE(next.out, QStringLiteral("module_temp=26.8\n"));
}

// A station nobody answers costs its request, the longest reply, the time-out and a silence:
// no wait for a frame of 256 bytes after each (270 ms at 9600 baud). Read from scan's own report.
void TstCtlBus::deadAddressCostsOnlyItsBudget()
{
    auto sim = startSim({"--station", "12"});
    QVERIFY(sim);
    const int timeoutMs = 50;
    const Result r = ctl({"scan", "--stations", "1-12", "--rates", "9600", "--timeout",
                          QString::number(timeoutMs), "--ports", sim->device()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("查找用时 ([0-9.]+) 秒 \\(12 个站地址\\)")).match(r.err);
    QVERIFY2(m.hasMatch(), qPrintable(r.err));
    const double charMs = 10 * 1000.0 / 9600;
    const double deadMs =
        8 * charMs + 7 * charMs + timeoutMs + 3.5 * charMs;        // request, reply, allowance, silence
    const double foundMs = 2 * (15 * charMs + 3.5 * charMs) + 100; // two reads and the module's turnarounds
    // A generous second for a loaded machine; a 256-byte wait per address would add three.
    const double boundS = (11 * deadMs + foundMs) / 1000.0 + 1.0;
    QVERIFY2(m.captured(1).toDouble() <= boundS,
             qPrintable(QStringLiteral("%1 s, bound %2 s").arg(m.captured(1)).arg(boundS)));
}

// The adapter, opened by its device name, is pulled and comes back under another: watch finds it by
// its by-id link (a fake by-id folder, the link moving from one pseudo-terminal to another), says
// where it went and logs on. While it is away the old name, taken by another device, is not used.
void TstCtlBus::watchFollowsTheAdapterByItsIdentity()
{
    auto sim = startSim({});
    QVERIFY(sim);
    const QString byId = m_dir.filePath("by-id");
    QVERIFY(QDir().mkpath(byId));
    LineRelay::Options o;
    o.link = byId + "/usb-KV_Adapter_SN7-if00-port0";
    LineRelay relay(o);
    QVERIFY2(relay.addModule(sim->device()) && relay.start(), qPrintable(relay.error()));
    const QString first = QFileInfo(relay.path()).canonicalFilePath();
    const QString csv = m_dir.filePath("moved.csv");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KV7310_BY_ID_DIR", byId);
    p.setProcessEnvironment(env);
    p.start(program(), {"watch", "ch1", "--interval", "0.1", "--count", "400", "--timeout", "200", "--csv",
                        csv, "--port", first});
    QVERIFY(p.waitForStarted());
    auto rows = [&] { return logRows(csv); };
    const QRegularExpression valueRow(QStringLiteral(",25\\.3,ok$"));
    QTRY_VERIFY_WITH_TIMEOUT(rows().size() >= 3, 20000);
    relay.unplug();
    QTRY_VERIFY_WITH_TIMEOUT(rows().filter(valueRow).size() < rows().size() - 2, 20000);
    // Another device takes the old name once kv7310ctl let it go; the adapter comes back under a
    // new one.
    const int spare = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(spare >= 0);
    QVERIFY(::grantpt(spare) == 0 && ::unlockpt(spare) == 0);
    QVERIFY(relay.plug());
    const QString second = QFileInfo(relay.path()).canonicalFilePath();
    if (second == first) QSKIP("the pseudo-terminal came back under its old name");
    const int before = int(rows().size());
    QTRY_VERIFY_WITH_TIMEOUT(rows().size() >= before + 3 && rows().last().contains(valueRow), 20000);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(10000));
    ::close(spare);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(err.count(QStringLiteral("适配器已换到 %1 (原为 %2)").arg(second, first)), 1);
}

// One command over a line of three modules and a station nobody answers: every module's values in
// its own row, the silent one's row empty with the reason, and a summary that names it.
void TstCtlBus::severalStationsReadAndWatched()
{
    LineRelay relay({});
    std::vector<std::unique_ptr<SimProcess>> sims;
    QVERIFY2(startBus(relay, sims), qPrintable(relay.error()));
    const QStringList line{"--timeout", "200", "--port", relay.path()};
    const Result read = ctl(QStringList{"read", "ch1", "ch2", "--csv", "--stations", "9,2-5,7"} + line);
    QCOMPARE(read.exitCode, 1);
    QStringList rows = read.out.trimmed().split(u'\n');
    QCOMPARE(rows.size(), 1 + 6);
    QCOMPARE(rows[0], QStringLiteral("time,station,ch1,ch2,status"));
    const QStringList expected{",2,20.2,24.8,ok", ",3,,,模块无应答", ",4,,,模块无应答",
                               ",5,20.5,24.8,ok", ",7,20.7,24.8,ok", ",9,,,模块无应答"};
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(rows[i + 1].endsWith(expected[i]), qPrintable(rows[i + 1]));
    for (const char *summary :
         {"站 2: 完成", "站 3: 失败 (模块无应答)", "站 7: 完成", "3 个站完成, 3 个站失败"})
        QVERIFY2(read.err.contains(QString::fromUtf8(summary)), qPrintable(read.err));

    const QString csv = m_dir.filePath("bus.csv");
    const Result watch = ctl(
        QStringList{"watch", "ch1", "--interval", "1", "--count", "2", "--csv", csv, "--stations", "2,5,9"} +
        line);
    QCOMPARE(watch.exitCode, 1);
    QVERIFY2(watch.err.contains("站 9: 失败 (2 次读取失败, 最后: 模块无应答)"), qPrintable(watch.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    rows = QString::fromUtf8(f.readAll()).trimmed().split(u'\n');
    QCOMPARE(rows.size(), 1 + 2 * 3);
    QCOMPARE(rows[0], QStringLiteral("time,station,ch1,status"));
    for (int tick = 0; tick < 2; ++tick) {
        const QStringList row = rows.mid(1 + 3 * tick, 3);
        QVERIFY2(row[0].endsWith(",2,20.2,ok") && row[1].endsWith(",5,20.5,ok") &&
                     row[2].endsWith(",9,,模块无应答"),
                 qPrintable(row.join(u' ')));
    }
}

// A backup of every module into one folder, one document each, and one document restored into
// them all: each keeps its own station address.
void TstCtlBus::severalStationsBackedUpAndRestored()
{
    LineRelay relay({});
    std::vector<std::unique_ptr<SimProcess>> sims;
    QVERIFY2(startBus(relay, sims), qPrintable(relay.error()));
    const QStringList line{"--timeout", "200", "--port", relay.path()};
    const QString parent = m_dir.filePath("backups");
    QVERIFY(QDir().mkpath(parent));
    const QString folder = parent + "/cabinet";
    const Result dump = ctl(QStringList{"dump", folder, "--stations", "2,5,9"} + line);
    QCOMPARE(dump.exitCode, 1);
    QVERIFY2(dump.err.contains("站 9: 失败 (模块无应答)"), qPrintable(dump.err));
    // The documents of the stations that answered, and nothing half done beside them.
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"station-002.json", "station-005.json"}));
    QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"cabinet"});
    for (const int station : {2, 5}) {
        QFile f(folder + QStringLiteral("/station-%1.json").arg(station, 3, 10, QChar(u'0')));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(doc["communication"].toObject()["station"].toInt(), station);
    }

    // Station 2's settings with another offset, into every module.
    QFile f(folder + "/station-002.json");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
    QJsonObject calibration = doc["calibration"].toObject();
    calibration["offset1"] = 1.5;
    doc["calibration"] = calibration;
    const QString clone = m_dir.filePath("clone.json");
    QFile out(clone);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(doc).toJson());
    out.close();
    const Result load = ctl(QStringList{"load", clone, "--stations", "2,5,7,9"} + line);
    QCOMPARE(load.exitCode, 1);
    QVERIFY2(load.out.contains("站 5: offset1: 0 -> 1.5"), qPrintable(load.out));
    QVERIFY2(load.err.contains("3 个站完成, 1 个站失败"), qPrintable(load.err));
    const Result get = ctl(QStringList{"get", "offset1", "station", "--stations", "2,5,7"} + line);
    QCOMPARE(get.exitCode, 0);
    QCOMPARE(get.out,
             QStringLiteral(
                 "2:offset1=1.5\n2:station=2\n5:offset1=1.5\n5:station=5\n7:offset1=1.5\n7:station=7\n"));
}

QTEST_GUILESS_MAIN(TstCtlBus)
#include "tst_ctlbus.moc"
