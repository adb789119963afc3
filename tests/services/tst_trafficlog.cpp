/*
 * Checks the text of a traffic log line for each kind of frame, then the file behind it: lines are
 * appended, readable by others at once, spread over several files by size, and the log stops when
 * a write fails. The file tests compare with LineOf(), whose exact text the table of lines pins
 * down, so a change of format shows up there.
 */
#include "services/trafficlog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TrafficLog::Frame)

// The traffic log's lines, and that they reach the disk one by one and stop cleanly.
class TstTrafficLog : public QObject
{
    Q_OBJECT
private slots:
    void line_data();
    void line();
    void eachLineIsOnDiskAtOnce();
    void splitsAtItsSize();
    void fullDiskStopsTheLog();
};

void TstTrafficLog::line_data()
{
    QTest::addColumn<TrafficLog::Frame>("frame");
    QTest::addColumn<QString>("line");
    // The time is built in local time, as the log prints it, so the expected text holds in
    // whatever time zone the test runs.
    const std::int64_t at = QDateTime(QDate(2026, 12, 31), QTime(20, 5, 1, 123)).toMSecsSinceEpoch();
    using D = TrafficLog::Direction;
    // The silence is given in microseconds and printed in milliseconds with one decimal: 1000234
    // becomes 1000.2.
    QTest::newRow("request")
        << TrafficLog::Frame{at, D::Sent, 1000234, QByteArray::fromHex("010300280008C404"), "读 CH1~CH8"}
        << "2026-12-31 20:05:01.123  发送  静默 1000.2 ms  01 03 00 28 00 08 C4 04  读 CH1~CH8\n";
    // A negative silence means unknown and prints as a dash, whereas 0 is a real measurement and
    // prints as 0.0 ms.
    QTest::newRow("reply, silence unknown")
        << TrafficLog::Frame{at, D::Received, -1, QByteArray::fromHex("0183020C0F"),
                             "从站返回异常: 02 非法数据地址"}
        << "2026-12-31 20:05:01.123  接收  静默 -  01 83 02 0C 0F  从站返回异常: 02 非法数据地址\n";
    QTest::newRow("no reply") << TrafficLog::Frame{at, D::NoReply, -1, {}, {}}
                              << "2026-12-31 20:05:01.123  无应答\n";
    // Line feed and carriage return each become one blank, so a frame stays on one line.
    QTest::newRow("a decoding never breaks the line")
        << TrafficLog::Frame{at, D::Received, 0, QByteArray::fromHex("01"), "a\nb\rc"}
        << "2026-12-31 20:05:01.123  接收  静默 0.0 ms  01  a b c\n";
}

void TstTrafficLog::line()
{
    QFETCH(TrafficLog::Frame, frame);
    QFETCH(QString, line);
    QCOMPARE(QString::fromUtf8(TrafficLog::LineOf(frame)), line);
}

void TstTrafficLog::eachLineIsOnDiskAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.log");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Content from before startFile() must survive: the log appends and does not truncate.
    old.write("earlier\n");
    old.close();

    TrafficLog log;
    QString error;
    QVERIFY2(log.startFile(path, &error), qPrintable(error));
    const TrafficLog::Frame f{QDateTime::currentMSecsSinceEpoch(), TrafficLog::Direction::Sent, 5000,
                              QByteArray::fromHex("010300280001"), "读 CH1"};
    QVERIFY(log.write(f, &error));
    // Read by another handle while the log is still open: appended, nothing held back.
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QCOMPARE(reader.readAll(), QByteArray("earlier\n") + TrafficLog::LineOf(f));
}

void TstTrafficLog::splitsAtItsSize()
{
    QTemporaryDir dir;
    TrafficLog log;
    QString error;
    QVERIFY(log.startFolder(dir.path(), 150, &error));
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    const TrafficLog::Frame f{now, TrafficLog::Direction::Sent, 5000, QByteArray::fromHex("010300280001"),
                              "读 CH1"};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(log.write(f, &error), qPrintable(error));
    const QStringList files = QDir(dir.path()).entryList({"kv7310-trace-*.log"}, QDir::Files);
    QCOMPARE(files.size(), 2); // two lines of 67 bytes a file
}

void TstTrafficLog::fullDiskStopsTheLog()
{
    // Linux's /dev/full opens normally but fails each write with "no space left", so startFile()
    // succeeds and the first line fails.
    if (!QFile::exists("/dev/full")) QSKIP("no /dev/full");
    TrafficLog log;
    QString error;
    QVERIFY(log.startFile(QStringLiteral("/dev/full"), &error));
    // The failure has to show in this very call, which it does only if the line is not left in a
    // buffer.
    QVERIFY(!log.write({0, TrafficLog::Direction::NoReply, -1, {}, {}}, &error));
    QVERIFY2(error.contains(QStringLiteral("/dev/full")), qPrintable(error));
    QVERIFY(!log.active());
}

QTEST_APPLESS_MAIN(TstTrafficLog)
#include "tst_trafficlog.moc"
