/*
 * Runs the watch command as a separate process against the fixture's simulated module and judges
 * it by what a user would see: exit code, standard error and the CSV file. Short runs end by
 * --count and are awaited in one call; the open-ended ones are started in the background, polled
 * through their log file and ended with SIGINT. A log is its header line plus one row per sample,
 * so the tests count line breaks to follow progress. Each test writes to its own path under the
 * fixture's folder.
 */
#include "ctlfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <csignal>

// kv7310ctl watch as a user runs it, against the simulated module on a pseudo-terminal: its CSV
// log, Ctrl-C, a silent module, an existing or removed log, a live line on a terminal.
class TstCtlWatch : public QObject, CtlFixture
{
    Q_OBJECT
private slots:
    // Qt Test finds these two slots by name: this one runs once before the first test, init()
    // before each test function. The forwards are what bring the fixture's setup into that order.
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }

    void watchLogsCountedSamples();
    void watchEndsCleanlyOnCtrlC();
    void watchKeepsLoggingThroughNoReply();
    void watchKeepsAnExistingLog();
    void watchMakesARemovedLogFolderAgain();
    void watchShowsALiveLineOnATerminal();
};

void TstCtlWatch::watchLogsCountedSamples()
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
        // The parse above would also accept a time without milliseconds or zone. This asks for
        // both, as in T14:05:00.120+08:00.
        QVERIFY(fields[0].contains(QRegularExpression(R"(T\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d)$)")));
        // The time differs from run to run, so it is checked by form above and left out here.
        QCOMPARE(fields.mid(1), (QStringList{"25.3", "24.8", "ok"}));
    }
}

void TstCtlWatch::watchEndsCleanlyOnCtrlC()
{
    const QString csv = m_dir.filePath("ctrlc.csv");
    QProcess *p = startCtl({"watch", "ch1", "--interval", "0.05", "--csv", csv, "--port", m_sim->device()});
    QVERIFY(p);
    // Reads the file afresh on each call and counts its line breaks, header included. Until the
    // file exists the count is 0.
    auto rows = [&] {
        QFile f(csv);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    // Four line breaks are the header and three rows. There is no --count, so the run goes on
    // until the signal, which must not come before logging has begun.
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 4, 20000);
    ::kill(static_cast<pid_t>(p->processId()), SIGINT);
    QVERIFY(p->waitForFinished(10000));
    // A process that died of the signal would be a CrashExit here; the program has to catch SIGINT
    // and exit by itself with 128 + 2.
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 130); // as a shell reports Ctrl-C
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Checked before trimmed() hides it: the last row must be whole, not cut off by the signal.
    QVERIFY(text.endsWith('\n'));
    for (const QByteArray &line : text.trimmed().split('\n').mid(1))
        QVERIFY2(line.endsWith(",25.3,ok"), line.constData());
    QVERIFY(QString::fromUtf8(p->readAllStandardError())
                .contains(QStringLiteral("已记录 %1 行").arg(text.count('\n') - 1)));
}

void TstCtlWatch::watchKeepsLoggingThroughNoReply()
{
    // Set before the start, so that even the first sample gets no answer.
    QVERIFY(m_sim->command("fault silent"));
    const QString csv = m_dir.filePath("silent.csv");
    const Result r = ctl({"watch", "ch1", "ch2", "--interval", "0.05", "--count", "2", "--timeout", "100",
                          "--csv", csv, "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("模块无应答"), qPrintable(r.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split(u'\n');
    // The header and two rows: a failed sample still gets its row and still counts towards
    // --count.
    QCOMPARE(lines.size(), 3);
    for (const QString &line : lines.mid(1))
        QVERIFY2(line.endsWith(",,,模块无应答"), qPrintable(line)); // the time, no values, the reason
}

void TstCtlWatch::watchKeepsAnExistingLog()
{
    const QString csv = m_dir.filePath("kept.csv");
    writeFile(csv, "yesterday's log\n");
    Result r = ctl({"watch", "--count", "1", "--csv", csv, "--port", m_sim->device()});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("已存在") && r.err.contains("--append"), qPrintable(r.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("yesterday's log\n"));
    // The same QFile is opened again below, and QFile refuses to open while it is already open.
    f.close();
    // Told before the port is opened: a run that could not log sends nothing.
    r = ctl({"watch", "--count", "1", "--csv", csv, "--port", m_dir.filePath("no-such-tty")});
    // The port path does not exist, so trying it first would have put its name into the message.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("已存在") && !r.err.contains("no-such-tty"), qPrintable(r.err));
    // Overwritten when asked, then appended to: one header, both runs' rows.
    QCOMPARE(ctl({"watch", "--count", "1", "--force", "--csv", csv, "--port", m_sim->device()}).exitCode, 0);
    QCOMPARE(ctl({"watch", "--count", "2", "--interval", "0.05", "--append", "--csv", csv, "--port",
                  m_sim->device()})
                 .exitCode,
             0);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split(u'\n');
    // One header, one row from the --force run and two from the --append run.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], "time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,status");
    for (const QString &line : lines.mid(1))
        QVERIFY2(line.endsWith(",ok") && line.count(u',') == 9, qPrintable(line));
}

void TstCtlWatch::watchMakesARemovedLogFolderAgain()
{
    const QString folder = m_dir.filePath("removed");
    QVERIFY(QDir().mkpath(folder));
    const QString csv = QDir(folder).filePath("log.csv");
    QProcess *p = startCtl({"watch", "ch1", "--interval", "0.05", "--csv", csv, "--port", m_sim->device()});
    QVERIFY(p);
    // Counts rows without the header, 0 while the file is missing. Removing the folder therefore
    // starts the count over, and the second wait can only be met by rows in the new file.
    auto rows = [&] {
        QFile f(csv);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') - 1 : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 2, 20000);
    // On a Unix system an open file can still be written after it is deleted, so a write that
    // succeeds does not show that the log is still there.
    QVERIFY(QDir(folder).removeRecursively());
    // The rows go on into a new file at the same path, under its header.
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 2, 20000);
    ::kill(static_cast<pid_t>(p->processId()), SIGINT);
    QVERIFY(p->waitForFinished(10000));
    QCOMPARE(p->exitCode(), 130);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    QCOMPARE(err.count("已不在原处"), 1);
    // A single arg() fills both %1 markers, so the same path is expected twice.
    QVERIFY2(err.contains(QStringLiteral("记录文件 %1 已不在原处，已新建 %1 继续记录").arg(csv)),
             qPrintable(err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("time,ch1,status\n"));
}

void TstCtlWatch::watchShowsALiveLineOnATerminal()
{
    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty()) QSKIP("script(1) is not installed: no terminal to watch on");
    const QString csv = m_dir.filePath("tty.csv");
    // script(1) gives kv7310ctl a terminal as its standard output.
    QProcess p;
    // With -c the command is one string that a shell splits again, so the paths in it must hold no
    // spaces. -e hands on the command's exit code, which is checked below, and /dev/null takes the
    // typescript.
    p.start(script, {"-qefc",
                     QStringList{program(), "watch", "ch1", "ch2", "--count", "2", "--interval", "0.05",
                                 "--csv", csv, "--port", m_sim->device()}
                         .join(' '),
                     "/dev/null"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray shown = p.readAllStandardOutput();
    // Carriage return and "erase to end of line" come before the values, so each sample redraws
    // the same line.
    QVERIFY2(shown.contains("\r\033[Kch1=25.3 ch2=24.8"), shown.constData());
    QVERIFY(!shown.contains("time,")); // the rows went to the file only
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count('\n'), 3);
}

QTEST_GUILESS_MAIN(TstCtlWatch)
#include "tst_ctlwatch.moc"
