/*
 * Runs kv7310ctl as a child process against the simulated module and checks what it reports about
 * the traffic, first as a passive listener and then for its own requests. In the listening test a
 * scripted master sends seven requests through a relay, and two sniff processes, one writing JSON
 * and one writing text plus a trace log, must each account for the same seven transactions in
 * order. The expected tables are therefore indexed by the position of a request in the master's
 * argument list. The listeners have to be running before the master starts, and are interrupted
 * once their output is complete.
 */
#include "ctlrun.h"
#include "linerelay.h"
#include "simprocess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

// kv7310ctl sniff on someone else's line: an independent master (pymodbus) polls the simulated
// module through a relay that copies the line to a third pseudo-terminal where sniff listens.
class TstCtlSniff : public QObject
{
    Q_OBJECT
private slots:
    // A skip here skips the whole class, so a machine without the programs or the Python modules
    // reports no failures. The configuration directory is pointed into the temporary one before
    // any kv7310ctl starts, because child processes inherit the environment.
    void initTestCase();
    void namesEveryTransactionAndSendsNothing();
    void statsAndTraceOfItsOwnRequests();

private:
    QTemporaryDir m_dir;
};

void TstCtlSniff::initTestCase()
{
    if (SimProcess::program().isEmpty() || CtlProgram().isEmpty())
        QSKIP("kv7310sim or kv7310ctl is not built (KV7310SIM, KV7310CTL unset)");
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {"-c", "import pymodbus.client, serial"});
    // waitForFinished is also false when the interpreter cannot be started, so a missing python3
    // ends in the same skip as a failed import.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) QSKIP("pymodbus is not installed");
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
}

void TstCtlSniff::namesEveryTransactionAndSendsNothing()
{
    SimProcess sim;
    // These presets feed the expectations below: 250 in 0x0028 is ch1 at 25.0, 0xF800 in 0x002A
    // makes ch3 a failed reading, and 1 in 0x00DC is sensor type PT1000.
    QVERIFY2(sim.start({"--freeze", "--set", "0028=250", "--set", "002A=0xF800", "--set", "00DC=1"}),
             qPrintable(sim.error()));
    LineRelay relay({9600});
    QVERIFY(relay.addModule(sim.device()));
    // Each sniff process gets a tap of its own, since bytes one process reads from a terminal are
    // gone for another.
    const QString tap = relay.addTap();
    const QString textTap = relay.addTap();
    QVERIFY2(!tap.isEmpty() && !textTap.isEmpty(), qPrintable(relay.error()));
    QVERIFY2(relay.start(), qPrintable(relay.error()));

    QProcess sniff;
    sniff.start(CtlProgram(),
                {"sniff", "--port", tap, "--baud", "9600", "--timeout", "400", "--json", "--raw"});
    QProcess text;
    const QString trace = m_dir.filePath("sniff.log");
    text.start(CtlProgram(), {"sniff", "--port", textTap, "--timeout", "400", "--trace", trace});
    QVERIFY(sniff.waitForStarted() && text.waitForStarted());
    // They listen once they say so on stderr.
    QByteArray err, textErr;
    // Reading empties the process's buffer, so the pieces are gathered in err; a marker split
    // between two reads is still found, and the statistics are looked up there later.
    QTRY_VERIFY_WITH_TIMEOUT((err += sniff.readAllStandardError()).contains("Ctrl-C"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT((textErr += text.readAllStandardError()).contains("Ctrl-C"), 30000);

    QProcess master;
    // Each request is function:station:address:last, where last is the register count for
    // functions 3 and 4 and the value to write for function 6. So 6:1:0x02F8:5 writes 5 to offset1
    // of station 1, and 3:7:0x28:1 asks a station nobody plays.
    master.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KV_SOURCE_DIR "/tests/support/pymaster.py"), relay.path(), "9600",
                  "3:1:0x28:8", "3:1:0x00DC:1", "3:1:0x0900:2", "6:1:0x02F8:5", "3:1:0x02F8:1", "3:7:0x28:1",
                  "4:1:0x0000:4"});
    QVERIFY(master.waitForFinished(60000));
    QCOMPARE(master.exitCode(), 0);
    const QStringList said =
        QString::fromUtf8(master.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The master's own view comes first: if it did not get these seven outcomes, the sniffers'
    // reports could not be judged against them.
    QCOMPARE(said, (QStringList{"ok", "ok", "exception 2", "ok", "ok", "none", "ok"}));

    // Every transaction is out once the no-reply time-out after the last has passed.
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += sniff.readAllStandardOutput()).count('\n') >= 7, 30000);
    QByteArray textOut;
    QTRY_VERIFY_WITH_TIMEOUT((textOut += text.readAllStandardOutput()).count('\n') >= 7, 30000);
    ::kill(static_cast<pid_t>(sniff.processId()), SIGINT);
    ::kill(static_cast<pid_t>(text.processId()), SIGINT);
    QVERIFY(sniff.waitForFinished(30000) && text.waitForFinished(30000));
    // What arrived between the last poll and the exit is still buffered; it must be added before
    // the lines are counted and the statistics searched.
    out += sniff.readAllStandardOutput();
    err += sniff.readAllStandardError();
    // 130 is 128 plus 2, the number of SIGINT, the usual code for a program ended by Ctrl-C.
    QCOMPARE(sniff.exitCode(), 130);

    QList<QJsonObject> lines;
    // The piece after the final newline is empty and is passed over. A line that is not valid JSON
    // becomes an empty object, which then fails the outcome comparison.
    for (const QByteArray &l : out.split('\n'))
        if (!l.isEmpty()) lines << QJsonDocument::fromJson(l).object();
    QCOMPARE(lines.size(), 7);
    // Indexes 0 to 6 are valid from here on, because a failed size comparison above has already
    // left the test.
    const auto field = [&](int i, const char *key) { return lines[i].value(QLatin1String(key)); };
    const QStringList outcomes = [&] {
        QStringList o;
        for (const QJsonObject &l : lines)
            o << l.value("outcome").toString();
        return o;
    }();
    QCOMPARE(outcomes, (QStringList{"ok", "ok", "exception", "ok", "ok", "no_reply", "ok"}));
    QCOMPARE(field(0, "values").toObject().value("ch1").toDouble(), 25.0);
    // A missing key would give an undefined value, for which isNull is false, so ch3 must be
    // present and explicitly null.
    QVERIFY(field(0, "values").toObject().value("ch3").isNull()); // a failed reading
    QCOMPARE(field(1, "values").toObject().value("sensor_type").toString(), QStringLiteral("PT1000"));
    QCOMPARE(field(2, "exception").toInt(), 2);
    QCOMPARE(field(3, "function").toInt(), 6);
    // The written word is 5, in tenths 0.5; the following read must show the same value.
    QCOMPARE(field(3, "values").toObject().value("offset1").toDouble(), 0.5);
    QCOMPARE(field(4, "values").toObject().value("offset1").toDouble(), 0.5);
    QCOMPARE(field(5, "station").toInt(), 7);
    QCOMPARE(field(6, "function").toInt(), 4);
    QCOMPARE(field(6, "values").toObject().keys(), (QStringList{"ad1_p2", "ad2_p2", "ad3_p2", "ad4_p2"}));
    // Transactions 2 and 5 are left out: one ended in an exception, the other had no reply to
    // time.
    for (int i : {0, 1, 3, 4, 6}) {
        QVERIFY2(field(i, "reply_ms").toDouble() > 0, qPrintable(QString::number(i)));
        QVERIFY(field(i, "request").toString().startsWith(u'0'));
    }
    // The statistics on stderr: station 1 sent 6, answered 6, one exception; station 7 none.
    const QString stats = QString::fromUtf8(err);
    QVERIFY2(stats.contains(QStringLiteral("响应中位")), qPrintable(stats));
    // The same as a person reads it.
    const QStringList shown = QString::fromUtf8(textOut).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(shown.size(), 7);
    // Row i belongs to request i. Only these fragments are required, so reply times and other
    // varying text do not matter.
    const QStringList expected[] = {
        {"站 1", "03", "读 CH1~CH8", "CH1=25 CH2=", "CH3=错误", " ms"},
        {"读 sensor_type", "sensor_type=PT1000"},
        {"读 0x0900~0x0901", "从站返回异常: 02 非法数据地址"},
        {"06", "写 offset1=0.5"},
        {"读 offset1", "offset1=0.5"},
        {"站 7", "读 CH1", "无应答"},
        {"04", "读 ad1_p2~ad4_p2", "ad1_p2="},
    };
    for (int i = 0; i < 7; ++i)
        for (const QString &part : expected[i])
            QVERIFY2(shown[i].contains(part), qPrintable(shown[i] + QStringLiteral(" lacks ") + part));
    // The traffic log holds each frame as its master would have logged it.
    QFile log(trace);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList logged = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(logged.size(), 14); // a request and its answer each, one without an answer
    // Even rows are requests and odd rows their outcomes; row 11 is the silence of station 7. In
    // row 1 the bytes 01 03 10 00 FA are station, function, 16 data bytes and the first word,
    // 0x00FA or 250, shown as CH1=25. In row 5, 83 is function 03 with its top bit set, which
    // marks an exception, and 02 is its code.
    const QStringList loggedParts[] = {
        {"  发送  静默 ", "01 03 00 28 00 08", "  读 CH1~CH8"},
        {"  接收  静默 ", "01 03 10 00 FA", "CH1=25 CH2="},
        {"  发送  ", "读 sensor_type"},
        {"  接收  ", "sensor_type=PT1000"},
        {"  发送  ", "读 0x0900~0x0901"},
        {"  接收  ", "01 83 02", "从站返回异常: 02 非法数据地址"},
        {"  发送  ", "写 offset1=0.5"},
        {"  接收  ", "01 06 02 F8 00 05"},
        {"  发送  ", "读 offset1"},
        {"  接收  ", "offset1=0.5"},
        {"  发送  ", "07 03 00 28 00 01"},
        {"  无应答"},
        {"  发送  ", "读 ad1_p2~ad4_p2"},
        {"  接收  ", "ad1_p2="},
    };
    for (int i = 0; i < 14; ++i)
        for (const QString &part : loggedParts[i])
            QVERIFY2(logged[i].contains(part), qPrintable(logged[i] + QStringLiteral(" lacks ") + part));
    // Checked after both sniffers have exited, so the count covers their whole run, including
    // shutdown.
    QCOMPARE(relay.tapBytesWritten(), 0);
}

// --stats and --trace on a command of kv7310ctl's own: the figures on stderr at its end, every
// frame in the log, the counters as columns of watch.
void TstCtlSniff::statsAndTraceOfItsOwnRequests()
{
    SimProcess sim;
    QVERIFY2(sim.start({"--freeze"}), qPrintable(sim.error()));
    const QString trace = m_dir.filePath("trace.log");
    CtlResult r = RunCtl({"read", "ch1", "ch2", "--port", sim.device(), "--stats", "--trace", trace});
    QCOMPARE(r.exitCode, 0);
    const QStringList table = r.err.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(table.size() >= 2 && table[0].contains(QStringLiteral("响应中位")), qPrintable(r.err));
    // port, station, requests, answered, no reply
    QCOMPARE(table[1].split(u' ', Qt::SkipEmptyParts).mid(1, 4), (QStringList{"1", "1", "1", "0"}));
    QFile log(trace);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(QStringLiteral("  发送  ")) && lines[0].endsWith(QStringLiteral("读 CH1~CH2")),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QStringLiteral("  接收  ")) && lines[1].contains(QStringLiteral("CH1=")),
             qPrintable(lines[1]));

    // A station that does not answer: counted, and a line in the log that says so.
    r = RunCtl({"read", "ch1", "--port", sim.device(), "--station", "9", "--timeout", "200", "--stats",
                "--trace", trace});
    QCOMPARE(r.exitCode, 1);
    // In the row for station 9 the figures stand for one request, none answered and one without
    // reply.
    QVERIFY2(r.err.contains(QRegularExpression(QStringLiteral("\\s9\\s+1\\s+0\\s+1\\s"))), qPrintable(r.err));
    // The file is still open from the first run, so it is read again from the start; the check
    // looks only at the end, where this run's last line is.
    QVERIFY(log.seek(0));
    QVERIFY(QString::fromUtf8(log.readAll()).trimmed().endsWith(QStringLiteral("  无应答")));

    r = RunCtl({"watch", "ch1", "--count", "2", "--interval", "0.1", "--port", sim.device(), "--stats"});
    QCOMPARE(r.exitCode, 0);
    const QStringList rows = r.out.split(u'\n', Qt::SkipEmptyParts);
    // A header and two samples.
    QCOMPARE(rows.size(), 3);
    QVERIFY2(rows[0].startsWith(QStringLiteral("time,ch1,status,requests,answered,no_reply")),
             qPrintable(rows[0]));
    // The counters run on across samples: with one request per sample, the second row shows two
    // sent, two answered and none unanswered.
    QVERIFY2(rows[2].contains(QStringLiteral(",ok,2,2,0,")), qPrintable(rows[2]));
}

QTEST_MAIN(TstCtlSniff)
#include "tst_ctlsniff.moc"
