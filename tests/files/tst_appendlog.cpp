/*
 * Exercises AppendLog on real files in temporary directories: how it treats a file that already
 * exists, what it leaves behind when a write fails half way, and how it reacts when its file
 * disappears from under it. The tests judge the log by the outcome it returns, its error text and
 * the bytes that contents() reads back from disk. Failing writes come from the system itself,
 * either through FileSizeLimit, which caps file growth for the whole process, or through
 * /dev/full. A slot with a _data partner runs once for each row of that table.
 */
#include "files/appendlog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

const QByteArray kHeader = "time,ch1,status\n";

QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields a marker, so a comparison fails with a visible cause and
    // is not mistaken for an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void put(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A failed QVERIFY returns from put() alone: the failure is recorded, but the calling test
    // runs on.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(data) == data.size());
}

// While it lives, no file of this process may grow past `bytes`: a write beyond is cut short
// and the next one refused (EFBIG), as on a disk that fills up.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // The default action of SIGXFSZ ends the process. With the signal ignored, a write at the
        // limit fails with EFBIG and the log gets to handle it.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Just the soft limit is lowered. An unprivileged process may raise it again as far as the
        // hard limit, which the destructor depends on.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        // The handler goes back after the limit, so no write meets the low limit while the old
        // handling is in force.
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

} // namespace

class TstAppendLog : public QObject
{
    Q_OBJECT
private slots:
    void appendsUnderItsHeaderOnly();
    void aShortWriteLeavesNoTornLine_data();
    void aShortWriteLeavesNoTornLine();
    void appendingEndsATornLastLineFirst();
    void aLostFileIsNoticedAndMadeAgain_data();
    void aLostFileIsNoticedAndMadeAgain();
    void aFullDeviceFailsLoudly();
};

void TstAppendLog::appendsUnderItsHeaderOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    QString error;
    {
        AppendLog log;
        QCOMPARE(log.open(path, AppendLog::Existing::Refuse, kHeader, error), AppendLog::Outcome::Opened);
        QVERIFY(log.append("row1\n", error) && log.close(error));
    }
    {
        AppendLog log;
        // An open that answers Exists leaves the object usable: the same log opens the file in
        // Append mode next.
        QCOMPARE(log.open(path, AppendLog::Existing::Refuse, kHeader, error), AppendLog::Outcome::Exists);
        QCOMPARE(log.open(path, AppendLog::Existing::Append, kHeader, error), AppendLog::Outcome::Opened);
        QVERIFY(!log.endedTornLine());
        QVERIFY(log.append("row2\n", error) && log.close(error));
    }
    QCOMPARE(contents(path), kHeader + "row1\nrow2\n");
    {
        AppendLog log; // other columns: appending would mix them
        QCOMPARE(log.open(path, AppendLog::Existing::Append, "time,ch2,status\n", error),
                 AppendLog::Outcome::Refused);
        QVERIFY(error.contains("表头"));
        // Overwrite drops the old rows along with the old header, so the file then holds the new
        // header alone.
        QCOMPARE(log.open(path, AppendLog::Existing::Overwrite, "time,ch2,status\n", error),
                 AppendLog::Outcome::Opened);
    }
    QCOMPARE(contents(path), QByteArray("time,ch2,status\n"));
    AppendLog log;
    QCOMPARE(log.open(dir.path(), AppendLog::Existing::Append, kHeader, error), AppendLog::Outcome::Refused);
    QVERIFY2(error.contains("是目录"), qPrintable(error));
}

void TstAppendLog::aShortWriteLeavesNoTornLine_data()
{
    QTest::addColumn<int>("limit"); // bytes the file may hold
    QTest::addColumn<QByteArray>("kept");
    const QByteArray rows = "2027-01-01T00:00:00.000+08:00,25.3,ok\n2027-01-01T00:00:00.500+08:00,25.4,ok\n";
    // A row is 38 bytes long, so 60 bytes past the header take the first row and 22 bytes of the
    // second. Those 22 must be gone afterwards.
    QTest::newRow("cut inside the second row") << int(kHeader.size()) + 60 << kHeader + rows.left(38);
    QTest::newRow("cut inside the first row") << int(kHeader.size()) + 5 << kHeader;
    // The second row finds no room at all here, so its write is refused outright and there is no
    // fragment to remove.
    QTest::newRow("room for one row exactly") << int(kHeader.size()) + 38 << kHeader + rows.left(38);
}

void TstAppendLog::aShortWriteLeavesNoTornLine()
{
    QFETCH(int, limit);
    QFETCH(QByteArray, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    AppendLog log;
    QString error;
    QCOMPARE(log.open(path, AppendLog::Existing::Refuse, kHeader, error), AppendLog::Outcome::Opened);
    bool failed = false;
    {
        // Set once open() has written the header, and lifted at the end of this block so that the
        // append further down has room again.
        const FileSizeLimit limited(static_cast<rlim_t>(limit));
        // The widest limit leaves 60 bytes, less than two rows of 38, so an append must fail by
        // the second row at the latest.
        for (const char *ms : {"000", "500", "999"}) {
            // The first two rows must equal those of the data function byte for byte: 000 goes
            // with 25.3 and 500 with 25.4.
            const QByteArray row = "2027-01-01T00:00:00." + QByteArray(ms) + "+08:00,25." +
                                   (ms[0] == '0'   ? "3"
                                    : ms[0] == '5' ? "4"
                                                   : "5") +
                                   ",ok\n";
            if (!log.append(row, error)) {
                failed = true;
                break;
            }
        }
    }
    QVERIFY(failed);
    // The system's reason, not an unknown error.
    QVERIFY2(error.contains(path) && error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(error));
    QCOMPARE(contents(path), kept);
    // The log's own count has to agree with the file once the fragment is cut off.
    QCOMPARE(log.size(), qint64(kept.size()));
    // Room again: the next row follows the last whole one.
    QVERIFY(log.append("next\n", error));
    QCOMPARE(contents(path), kept + "next\n");
}

void TstAppendLog::appendingEndsATornLastLineFirst()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    // The last row has no newline, as after an interrupted write.
    put(path, kHeader + "2026-12-31T18:50:47.497Z,25.3,24");
    AppendLog log;
    QString error;
    QCOMPARE(log.open(path, AppendLog::Existing::Append, kHeader, error), AppendLog::Outcome::Opened);
    QVERIFY(log.endedTornLine());
    QVERIFY(log.append("2026-12-31T18:50:47.805Z,25.3,ok\n", error));
    QCOMPARE(contents(path),
             kHeader + "2026-12-31T18:50:47.497Z,25.3,24\n2026-12-31T18:50:47.805Z,25.3,ok\n");
}

void TstAppendLog::aLostFileIsNoticedAndMadeAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("madeAgain");
    // madeAgain is not consulted for this row: the test returns as soon as lostItsPath() has
    // answered false.
    QTest::newRow("left alone") << "none" << true;
    QTest::newRow("file removed") << "remove file" << true;
    QTest::newRow("file renamed") << "rename file" << true;
    QTest::newRow("file replaced") << "replace file" << false; // someone else's file now
    QTest::newRow("folder removed") << "remove folder" << true;
    QTest::newRow("folder taken by a file") << "folder is a file" << false;
}

void TstAppendLog::aLostFileIsNoticedAndMadeAgain()
{
    QFETCH(QString, how);
    QFETCH(bool, madeAgain);
    QTemporaryDir dir;
    const QString folder = dir.filePath("logs");
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath("log.csv");
    AppendLog log;
    QString error;
    QCOMPARE(log.open(path, AppendLog::Existing::Refuse, kHeader, error), AppendLog::Outcome::Opened);
    QVERIFY(log.append("row1\n", error));
    if (how == "remove file") QVERIFY(QFile::remove(path));
    if (how == "rename file") QVERIFY(QFile::rename(path, path + ".old"));
    // The path exists again but names another file than the one the log holds open, so a mere test
    // for existence would not reveal the loss.
    if (how == "replace file") {
        QVERIFY(QFile::remove(path));
        put(path, "another's\n");
    }
    if (how == "remove folder" || how == "folder is a file") QVERIFY(QDir(folder).removeRecursively());
    // With a plain file under the folder's name the folder cannot be created again, so reopen()
    // has to fail.
    if (how == "folder is a file") put(folder, "not a folder\n");
    QCOMPARE(log.lostItsPath(), how != "none");
    if (how == "none") return;
    const AppendLog::Outcome outcome = log.reopen(kHeader, error);
    QCOMPARE(outcome == AppendLog::Outcome::Opened, madeAgain);
    if (madeAgain) {
        QVERIFY(!log.lostItsPath());
        QVERIFY(log.append("row2\n", error));
        // row1 went with the old file; the new one starts from the header.
        QCOMPARE(contents(path), kHeader + "row2\n");
    } else if (how == "folder is a file") {
        QCOMPARE(outcome, AppendLog::Outcome::Failed);
        QVERIFY2(error.contains(QDir::toNativeSeparators(folder)) && error.contains("已不在原处"),
                 qPrintable(error));
    } else {
        QCOMPARE(outcome, AppendLog::Outcome::Exists);
        QCOMPARE(contents(path), QByteArray("another's\n"));
    }
}

void TstAppendLog::aFullDeviceFailsLoudly()
{
    AppendLog full;
    QString error;
    // The device exists, yet Refuse opens it, whereas an existing log file gets Exists.
    QCOMPARE(full.open("/dev/full", AppendLog::Existing::Refuse, "", error), AppendLog::Outcome::Opened);
    QVERIFY(!full.lostItsPath());
    QVERIFY(!full.append("row\n", error));
    QVERIFY2(error.contains("/dev/full") && error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
             qPrintable(error));
}

QTEST_GUILESS_MAIN(TstAppendLog)
#include "tst_appendlog.moc"
