/*
 * Feeds CsvRecorder rows with chosen times and reads the files back from disk. start() takes the
 * folder, the name prefix, a size limit in bytes (0 sets none) and whether to add the module
 * temperature column; write() then opens files as needed, named after the time of their first row.
 * The expected names and times hold only in the zone that main() sets before the tests run.
 */
#include "services/csvrecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Trend;

namespace {

// 2027-01-01 23:59:58 local time; main() sets the zone to UTC+8, whatever the machine's is.
std::int64_t late()
{
    return QDateTime(QDate(2027, 1, 1), QTime(23, 59, 58)).toMSecsSinceEpoch();
}

// Values are in tenths, so 253 is written as 25.3. A shorter list leaves the remaining entries
// empty, and a ninth value is the module temperature; the copy checks no bounds, so the list must
// not be longer than Values.
Values channels(std::initializer_list<std::optional<std::int16_t>> v)
{
    Values out{};
    std::copy(v.begin(), v.end(), out.begin());
    return out;
}

// The final line end is cut off first, or split would add an empty last entry. The count includes
// the header: a file with two rows gives 3.
QStringList linesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

} // namespace

class TstCsvRecorder : public QObject
{
    Q_OBJECT
private slots:
    void eachRowIsALineOnDiskAtOnce();
    void aNewFileEachDayAndAtTheSetSize();
    void aPortLossKeepsTheFileWithGapRows();
    void neverWritesOverAFile();
    void anUnwritableFolderIsRefused();
};

void TstCsvRecorder::eachRowIsALineOnDiskAtOnce()
{
    QTemporaryDir dir;
    CsvRecorder rec;
    QString error;
    QVERIFY(rec.start({dir.path(), QStringLiteral("t"), 0, false}, &error));
    // The fault mark becomes an empty field and its channel is named in the status; 10 tenths come
    // out as 1, without a decimal.
    QVERIFY(rec.write(late() - 60'000, channels({253, SampleStore::kFaultMark, -5, 0, 7, 8, 9, 10}),
                      RowStatus::Ok, &error));
    QCOMPARE(QFileInfo(rec.currentFile()).fileName(), QStringLiteral("t-20270101-235858.csv"));
    // Read back while the recorder still holds the file: nothing waits in a buffer.
    QCOMPARE(linesOf(rec.currentFile()),
             (QStringList{"time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,status",
                          "2027-01-01T23:58:58.000+08:00,25.3,,-0.5,0,0.7,0.8,0.9,1,错误 ch2"}));
    QVERIFY(rec.write(late() - 59'000, Values{}, RowStatus::NoReply, &error));
    QCOMPARE(linesOf(rec.currentFile()).last(),
             QStringLiteral("2027-01-01T23:58:59.000+08:00,,,,,,,,,模块无应答"));
}

void TstCsvRecorder::aNewFileEachDayAndAtTheSetSize()
{
    QTemporaryDir dir;
    CsvRecorder rec;
    QString error;
    QVERIFY(rec.start({dir.path(), QStringLiteral("t"), 0, false}, &error));
    for (int i = 0; i < 4; ++i)
        QVERIFY(rec.write(late() + i * 1000, channels({1, 2, 3, 4, 5, 6, 7, 8}), RowStatus::Ok, &error));
    QCOMPARE(rec.files().size(), 2); // 23:59:58, 23:59:59 | 00:00:00, 00:00:01
    QCOMPARE(QFileInfo(rec.files()[1]).fileName(), QStringLiteral("t-20270102-000000.csv"));
    QCOMPARE(linesOf(rec.files()[0]).size(), 3);
    QCOMPARE(linesOf(rec.files()[1]).size(), 3);
    QVERIFY(linesOf(rec.files()[1]).first().startsWith(QLatin1String("time,")));

    // A size limit of the header and two rows: every file ends up with at most two rows, none lost.
    QTemporaryDir dir2;
    // The header is 44 bytes and a row 65, so the limit is 174: a third row would need 239 and
    // goes to a new file. Five rows make files of 2, 2 and 1.
    const qsizetype header = QByteArray("time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,status\n").size();
    const qsizetype row =
        QByteArray("2027-01-01T12:00:00.000+08:00,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,ok\n").size();
    QVERIFY(rec.start({dir2.path(), QStringLiteral("s"), header + 2 * row, false}, &error));
    // This is 11:59:58, so the five rows stay within one day and have equal length; the size limit
    // alone splits them.
    const std::int64_t noon = late() - 12 * 3600 * 1000;
    for (int i = 0; i < 5; ++i)
        QVERIFY(rec.write(noon + i * 1000, channels({1, 2, 3, 4, 5, 6, 7, 8}), RowStatus::Ok, &error));
    QCOMPARE(rec.files().size(), 3);
    int rows = 0;
    for (const QString &f : rec.files()) {
        QVERIFY(QFileInfo(f).size() <= header + 2 * row);
        rows += int(linesOf(f).size()) - 1;
    }
    QCOMPARE(rows, 5);
}

void TstCsvRecorder::aPortLossKeepsTheFileWithGapRows()
{
    QTemporaryDir dir;
    CsvRecorder rec;
    QString error;
    QVERIFY(rec.start({dir.path(), QStringLiteral("t"), 0, true}, &error));
    const std::int64_t t = late() - 3600'000;
    QVERIFY(rec.write(t, channels({1, 2, 3, 4, 5, 6, 7, 8, 270}), RowStatus::Ok, &error));
    QVERIFY(rec.write(t + 1000, Values{}, RowStatus::PortClosed, &error));
    QVERIFY(rec.write(t + 2000, Values{}, RowStatus::Paused, &error));
    QVERIFY(rec.write(t + 3000, channels({1, 2, 3, 4, 5, 6, 7, 8, 271}), RowStatus::Ok, &error));
    QCOMPARE(rec.files().size(), 1);
    const QStringList lines = linesOf(rec.currentFile());
    QCOMPARE(lines[0], QStringLiteral("time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,module_temp,status"));
    QVERIFY(lines[1].endsWith(QLatin1String(",0.8,27,ok")));
    // section() drops the time; nine commas are left because the temperature field is empty as
    // well.
    QCOMPARE(lines[2].section(QLatin1Char(','), 1), QStringLiteral(",,,,,,,,,串口未打开"));
    QCOMPARE(lines[3].section(QLatin1Char(','), 1), QStringLiteral(",,,,,,,,,自动查找中"));
    QVERIFY(lines[4].endsWith(QLatin1String(",27.1,ok")));
}

void TstCsvRecorder::neverWritesOverAFile()
{
    QTemporaryDir dir;
    const QString taken = QDir(dir.path()).filePath(QStringLiteral("t-20270101-235958.csv"));
    {
        // The inner scope closes the file, so its text is on disk before the recorder looks for a
        // free name.
        QFile f(taken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("someone else's\n");
    }
    CsvRecorder rec;
    QString error;
    QVERIFY(rec.start({dir.path(), QStringLiteral("t"), 0, false}, &error));
    QVERIFY(rec.write(late(), Values{}, RowStatus::NoReply, &error));
    QCOMPARE(QFileInfo(rec.currentFile()).fileName(), QStringLiteral("t-20270101-235958-2.csv"));
    QCOMPARE(linesOf(taken), QStringList{QStringLiteral("someone else's")});
}

void TstCsvRecorder::anUnwritableFolderIsRefused()
{
    CsvRecorder rec;
    QString error;
    QVERIFY(!rec.start({QStringLiteral("/nonexistent/folder"), QStringLiteral("t"), 0, false}, &error));
    QCOMPARE(error, QStringLiteral("无法写入文件夹 /nonexistent/folder"));
    QVERIFY(!rec.active());
    // After a failed start, write() has to report failure too rather than drop the row silently.
    QVERIFY(!rec.write(late(), Values{}, RowStatus::NoReply, &error));
}

// A main of its own, in place of the QTest macro, lets TZ be set before anything converts a local
// time.
int main(int argc, char **argv)
{
    // POSIX spells UTC+8 as UTC-8.
    qputenv("TZ", "UTC-8");
    QCoreApplication app(argc, argv);
    TstCsvRecorder test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_csvrecorder.moc"
