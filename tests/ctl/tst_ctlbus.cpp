#include "busfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

// kv7310ctl on a line as a bus has it: silence between frames, answers that come late, adapters
// that echo, a module that ignores station 0. The line between kv7310ctl and the simulated module
// is a relay that paces and timestamps every byte.
class TstCtlBus : public QObject, BusFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }

    void silenceBeforeEveryRequest_data();
    void silenceBeforeEveryRequest();
    void lateAnswerNeverLandsInAnotherColumn();
    void scanWaitsForAModuleWithinTheTimeout();
    void echoAloneIsNoReply();
    void echoedLineWorks();
    void scanFindsModuleThatIgnoresStationZero_data();
    void scanFindsModuleThatIgnoresStationZero();
    void lateAnswerNeverReachesTheNextProcess();
    void deadAddressCostsOnlyItsBudget();
};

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

QTEST_GUILESS_MAIN(TstCtlBus)
#include "tst_ctlbus.moc"
