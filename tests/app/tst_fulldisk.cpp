/*
 * Lets the program's writers run into a full disk and checks what is left on it and what the user
 * is told. main() enters a private tmpfs before the tests and leaves it after them; init() empties
 * it for each row, and Fill() then takes up the space except for a given rest. wholeFiles() sends
 * each writer through write() over an existing file, which must be replaced completely or not
 * touched. logs() lets a growing CSV hit the limit and has badLines() check that it was cut
 * between rows.
 */
#include "app/configdialogs.h"
#include "app/monitor.h"
#include "app/msgbox.h"
#include "ctlrun.h"
#include "fakelink.h"
#include "privatetmpfs.h"
#include "simlink.h"
#include "simprocess.h"
#include "trend/trendwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <cstring>

namespace {

enum class Writer { Backup, Monitor, Png, Svg };
enum class Log { TrendCsv, WatchCsv, WatchAppendAfterTornLine };

const QByteArray kOld = "{\"an old file of 33 bytes\": true}";

QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that can't be opened gives a text of its own, so a comparison with it fails visibly
    // and is not mistaken for an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

QString noSpace()
{
    // The text is taken from the system and not written out here, because it depends on the locale
    // the test runs in.
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

// The lines that are not rows of `columns` fields ended by a line end; `torn` tells whether
// the last one has no line end.
QStringList badLines(const QByteArray &log, int columns, bool &torn)
{
    torn = !log.isEmpty() && !log.endsWith('\n');
    QStringList bad;
    // A log that ends with a line end gives an empty last piece, which is skipped. A row of 4
    // columns has 3 commas; any other count makes the line bad.
    for (const QByteArray &line : log.split('\n'))
        if (!line.isEmpty() && line.count(',') != columns - 1) bad << QString::fromUtf8(line);
    return bad;
}

} // namespace

// What the window writes whole, on a file system that fills up: a failure leaves the old file
// byte for byte and tells the system's reason; success is told only for a complete file.
class TstFullDisk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void wholeFiles_data();
    void wholeFiles();
    void logs_data();
    void logs();

private:
    // Writes `path` as the user would; false with the text the user was told.
    bool write(Writer writer, const QString &path, QString &told);
};

void TstFullDisk::initTestCase()
{
    // A skip in initTestCase() skips every test of the class, so nothing is written outside the
    // private file system.
    if (!PrivateTmpfs::Entered())
        QSKIP(qPrintable("no private mount namespace here, full disk not tried: " + PrivateTmpfs::Why()));
}

void TstFullDisk::init()
{
    PrivateTmpfs::Clear();
}

bool TstFullDisk::write(Writer writer, const QString &path, QString &told)
{
    switch (writer) {
    case Writer::Backup: {
        SimLink link;
        QList<ShownMessage> shown;
        SetMessageHook([&shown](const ShownMessage &m) { shown << m; });
        auto *dialog = new BackupDialog(link, path, nullptr);
        // The spy must be connected before wait() runs the event loop, or it could miss the
        // signal.
        QSignalSpy done(dialog, &BackupDialog::done);
        const bool ended = done.wait(10000);
        // The hook holds a reference to the local list, so it is removed before that list goes out
        // of scope.
        SetMessageHook({});
        told = shown.isEmpty() ? QStringLiteral("(nothing told)") : shown.last().text;
        // If the wait runs out, the spy is empty and first() would be invalid; testing ended first
        // prevents that access.
        return ended && done.first().first().toBool();
    }
    case Writer::Monitor: {
        QPlainTextEdit box;
        Monitor monitor(&box);
        // 200 lines make several thousand bytes, far more than the old file, so the size check of
        // the "room enough" row can tell the two apart.
        for (int i = 0; i < 200; ++i)
            monitor.append(QStringLiteral("01 03 00 28 00 08 C5 C4 发送 %1").arg(i));
        return monitor.save(path, &told);
    }
    case Writer::Png:
    case Writer::Svg: {
        FakeLink link;
        link.open = false;
        Trend::TrendWindow window(link, [&told](const QString &t) { told = t; });
        // The poller is stopped so that no samples arrive while the window is drawn and exported.
        window.poller().stop();
        window.resize(800, 500);
        window.show();
        return writer == Writer::Png ? window.exportPng(path) : window.exportSvg(path);
    }
    }
    return false;
}

void TstFullDisk::wholeFiles_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("room"); // the disk has room for the new file
    const std::pair<const char *, Writer> writers[] = {{"backup", Writer::Backup},
                                                       {"monitor save", Writer::Monitor},
                                                       {"exported PNG", Writer::Png},
                                                       {"exported SVG", Writer::Svg}};
    for (const auto &[name, writer] : writers) {
        QTest::newRow(qPrintable(QStringLiteral("%1, disk full").arg(name))) << writer << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, room enough").arg(name))) << writer << true;
    }
}

void TstFullDisk::wholeFiles()
{
    QFETCH(Writer, writer);
    QFETCH(bool, room);
    const QString path = QDir(PrivateTmpfs::Path()).filePath("old.file");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kOld) == kOld.size());
    }
    // The old file is written first, because after Fill(0) there is no space left even for its 33
    // bytes.
    QVERIFY(PrivateTmpfs::Fill(room ? 512 * 1024 : 0));
    QString told;
    const bool ok = write(writer, path, told);
    // Hidden files are listed too, since the filler's name starts with a dot and a leftover
    // temporary file might be hidden as well.
    const QStringList left = QDir(PrivateTmpfs::Path()).entryList(QDir::Files | QDir::Hidden);
    if (room) {
        QVERIFY2(ok, qPrintable(told));
        QVERIFY(contents(path).size() > kOld.size());
    } else {
        QVERIFY(!ok);
        QCOMPARE(contents(path), kOld);
        // The user needs both parts: which file could not be written, and why.
        QVERIFY2(told.contains(QDir::toNativeSeparators(path)) && told.contains(noSpace()), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("已保存")), qPrintable(told));
    }
    QCOMPARE(left, (QStringList{".filler", "old.file"})); // no temporary file stays behind
}

void TstFullDisk::logs_data()
{
    QTest::addColumn<Log>("log");
    QTest::newRow("trend CSV") << Log::TrendCsv;
    QTest::newRow("watch --csv") << Log::WatchCsv;
    QTest::newRow("watch --append after a torn line") << Log::WatchAppendAfterTornLine;
}

// A log runs until the disk is full: every line it holds is whole, the reason is told, and the
// trend goes on polling into memory.
void TstFullDisk::logs()
{
    QFETCH(Log, log);
    const QDir disk(PrivateTmpfs::Path());
    QByteArray written;
    int columns = 0;
    if (log == Log::TrendCsv) {
        QVERIFY(PrivateTmpfs::Fill(4096));
        FakeLink link;
        link.open = false;
        QStringList told;
        Trend::TrendWindow window(link, [&told](const QString &t) { told << t; });
        window.poller().stop();
        // Clearing sets the store to zero samples, so its size can be compared with the number of
        // emitted rows below.
        window.clear();
        QVERIFY(window.startRecording(disk.path()));
        Trend::Values values{};
        values.fill(253);
        int rows = 0;
        // Rows are fed straight into the poller's signal, 500 ms apart. The loop ends when the
        // recorder stops itself; the limit of 1000 only keeps a failing test from running on.
        for (; rows < 1000 && window.recorder().active(); ++rows)
            emit window.poller().row(1798761600000 + rows * 500, values, Trend::RowStatus::Ok);
        QVERIFY2(rows < 1000, "the disk never filled");
        // One message for the whole recording: the failure must not be told again for later rows.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(noSpace()) && told.first().contains("记录已停止"),
                 qPrintable(told.first()));
        // The samples past the stop are still kept.
        emit window.poller().row(1798761600000 + rows * 500, values, Trend::RowStatus::Ok);
        // The loop emitted as many rows as the counter says, the failing one included, and one
        // more followed the stop, hence rows + 1.
        QCOMPARE(window.store().size(), std::size_t(rows + 1));
        QCOMPARE(window.recorder().files().size(), 1);
        written = contents(window.recorder().files().first());
        columns = 10;
    } else {
        if (SimProcess::program().isEmpty() || CtlProgram().isEmpty())
            QSKIP("kv7310sim or kv7310ctl is not built (KV7310SIM, KV7310CTL unset)");
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        const QString csv = disk.filePath("watch.csv");
        const QStringList watch{"watch",  "ch1",        "ch2",   "--interval", "0.02",
                                "--port", sim.device(), "--csv", csv};
        QByteArray before;
        if (log == Log::WatchAppendAfterTornLine) {
            // The first run has to finish before the disk is filled, as it must leave a complete
            // file that can then be cut.
            const CtlResult first = RunCtl(watch + QStringList{"--count", "2"});
            QVERIFY2(first.exitCode == 0, qPrintable(first.err));
            before = contents(csv);
            before.chop(4); // "…,25.3,24" as a full disk left it
            QFile f(csv);
            QVERIFY(f.resize(before.size()));
        }
        QVERIFY(PrivateTmpfs::Fill(4096));
        const QStringList more =
            log == Log::WatchAppendAfterTornLine ? QStringList{"--append"} : QStringList{};
        const CtlResult r = RunCtl(watch + more + QStringList{"--count", "1000"});
        // A count of 1000 asks for more rows than the remaining space holds, so the run can end
        // only through the write error.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(noSpace()) && r.err.contains("之后停止"), qPrintable(r.err));
        written = contents(csv);
        // Appending must keep each byte that was there, even those of the torn line. Without an
        // earlier run the prefix is empty and this holds anyway.
        QVERIFY(written.startsWith(before));
        if (!before.isEmpty()) {
            QVERIFY2(r.err.contains("最后一行不完整"), qPrintable(r.err));
            QCOMPARE(written.at(before.size()), '\n'); // the torn line ended before the first new row
        }
        columns = 4;
    }
    bool torn = false;
    const QStringList bad = badLines(written, columns, torn);
    QVERIFY2(!torn, written.right(200).constData());
    // The cut row has lost part of its fields, so its comma count stays wrong even with a line end
    // added. Exactly one bad line means that no new row was joined to it and none was cut.
    if (log == Log::WatchAppendAfterTornLine)
        QCOMPARE(bad.size(), 1); // the row the earlier run left torn, ended now
    else
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
    // A log that stopped after a few lines would pass the checks above without proving much, so a
    // minimum length is asked for.
    QVERIFY(written.count('\n') > 20);
}

int main(int argc, char **argv)
{
    // This comes before QApplication because threads started later inherit the namespace, while
    // threads already running would stay outside it.
    PrivateTmpfs::Enter(1024);
    int rc = 0;
    {
        // The inner block destroys the test and the application first, so that nothing of theirs
        // still uses the file system when it is left.
        QApplication app(argc, argv);
        TstFullDisk test;
        rc = QTest::qExec(&test, argc, argv);
    }
    PrivateTmpfs::Leave();
    return rc;
}

#include "tst_fulldisk.moc"
