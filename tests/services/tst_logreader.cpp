/*
 * Checks how logs on disk come back as samples. ParseLogTime and SplitCsvLine are tried on single
 * strings; ReadLogs then takes whole files, which write() puts into a temporary folder, and fills
 * a SampleStore with the rows and a LogReport with units, the count of bad lines and the error.
 * The last test sends marks through AppendMark and ReadMarks, using the file name that MarksFileOf
 * derives from the log's.
 */
#include "services/logreader.h"
#include "services/marks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Trend;

namespace {

// Returns an empty path when the file could not be opened or fully written. The file is closed on
// return, so the reader finds the whole text.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return {};
    return path;
}

// 2026-12-31 23:59:59 at +08:00, in ms since the epoch.
constexpr std::int64_t kLate = 1798732799000;

// s counts from 0, so ch3 is series 2. "-" stands for a gap, which keeps it apart from a measured
// 0.
QString cell(const SampleStore &store, std::size_t i, int s)
{
    const auto v = store.value(i, s);
    return v ? QString::number(*v) : QStringLiteral("-");
}

} // namespace

class TstLogReader : public QObject
{
    Q_OBJECT
private slots:
    void timesOfALog_data();
    void timesOfALog();
    void fieldsOfALine_data();
    void fieldsOfALine();
    void theTrendsLogAndCtlsLogReadAlike();
    void aLogSplitAcrossTwoDaysOpensInOneGoInTimeOrder();
    void malformedLinesAreCountedAndTheRestKept();
    void aFileThatIsNoLogIsRefused();
    void marksBesideALogComeBack();
};

void TstLogReader::timesOfALog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("msecs"); // -1: not a time
    QTest::newRow("with ms and zone") << "2026-12-31T23:59:59.250+08:00" << qint64(kLate + 250);
    QTest::newRow("without ms") << "2026-12-31T23:59:59+08:00" << qint64(kLate);
    QTest::newRow("UTC") << "2026-12-31T15:59:59.000Z" << qint64(kLate);
    // The zone offset is subtracted to reach UTC: 10:59:59 at -05:00 is 15:59:59Z, the same
    // instant as 23:59:59 at +08:00.
    QTest::newRow("west of UTC") << "2026-12-31T10:59:59.000-05:00" << qint64(kLate);
    QTest::newRow("leap day") << "2028-02-29T00:00:00.000Z" << qint64(1835395200000);
    QTest::newRow("month 13") << "2026-13-01T00:00:00.000Z" << qint64(-1);
    QTest::newRow("letters") << "2026-12-3xT00:00:00.000Z" << qint64(-1);
    QTest::newRow("cut short") << "2026-12-31T23:5" << qint64(-1);
    // The text has to be a time to its very end; a valid start is not enough.
    QTest::newRow("junk after") << "2026-12-31T23:59:59.000Zjunk" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TstLogReader::timesOfALog()
{
    QFETCH(QString, text);
    QFETCH(qint64, msecs);
    const auto t = ParseLogTime(text);
    QCOMPARE(t ? *t : -1, msecs);
}

void TstLogReader::fieldsOfALine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields"); // {"<none>"}: an open quote
    QTest::newRow("plain") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("quoted comma") << "a,\"x,y\",b" << QStringList{"a", "x,y", "b"};
    // Without the C++ escapes the line is "say ""hi""",1: inside quotes, a doubled quote stands
    // for one.
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",1" << QStringList{"say \"hi\"", "1"};
    QTest::newRow("open quote") << "a,\"x,y" << QStringList{"<none>"};
}

void TstLogReader::fieldsOfALine()
{
    QFETCH(QString, line);
    const auto fields = SplitCsvLine(line);
    QTEST(fields ? *fields : QStringList{"<none>"}, "fields");
}

void TstLogReader::theTrendsLogAndCtlsLogReadAlike()
{
    QTemporaryDir dir;
    // As the trend's recorder writes it, with the module temperature ...
    const QString trend = write(dir, "trend.csv",
                                "time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,module_temp,status\n"
                                "2026-12-31T14:05:00.000+08:00,25.3,24.8,,26,5.5,0,0,0,31.5,错误 ch3\n"
                                "2026-12-31T14:05:01.000+08:00,,,,,,,,,,模块无应答\n"
                                "2026-12-31T14:05:02.000+08:00,25.4,24.8,26.1,26,5.6,0,0,0,31.5,ok\n");
    // ... and as kv7310ctl watch --csv does, naming the analog columns' units.
    const QString ctl = write(dir, "ctl.csv",
                              "time,ch1,ch2,ch3,ch4,ch5_mA,ch6_mA,ch7_V,ch8_V,status\n"
                              "2026-12-31T14:05:00.000+08:00,25.3,24.8,,26,5.5,0,0,0,错误 ch3\n"
                              "2026-12-31T14:05:01.000+08:00,,,,,,,,,无应答\n"
                              "2026-12-31T14:05:02.000+08:00,25.4,24.8,26.1,26,5.6,0,0,0,ok\n");
    SampleStore a, b;
    LogReport ra, rb;
    QVERIFY(ReadLogs({trend}, a, ra));
    QVERIFY(ReadLogs({ctl}, b, rb));
    QCOMPARE(a.size(), std::size_t(3));
    QCOMPARE(b.size(), a.size());
    // The two logs word a missing reply differently (模块无应答 and 无应答), yet must give the same
    // status. The series loop stops at 8 because the temperature exists in the first log alone.
    for (std::size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(b.time(i), a.time(i));
        QCOMPARE(b.status(i), a.status(i));
        for (int s = 0; s < 8; ++s)
            QCOMPARE(cell(b, i, s), cell(a, i, s));
    }
    QCOMPARE(cell(a, 0, 2), "-");
    QCOMPARE(a.status(1), RowStatus::NoReply);
    QCOMPARE(cell(a, 2, 4), "5.6");
    QCOMPARE(cell(a, 0, kTemperature), "31.5");
    QVERIFY(ra.temperature && !rb.temperature);
    // Units are indexed like the series: the header ch5_mA gives unit 4 the text mA, while a plain
    // ch5 leaves it empty.
    QCOMPARE(rb.units[4], "mA");
    QCOMPARE(rb.units[6], "V");
    QCOMPARE(ra.units[4], "");
    QCOMPARE(ra.bad + rb.bad, 0);
}

void TstLogReader::aLogSplitAcrossTwoDaysOpensInOneGoInTimeOrder()
{
    QTemporaryDir dir;
    const QByteArray header = "time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,status\n";
    const QString day2 = write(dir, "kv7310-20270101-000000.csv",
                               header + "2027-01-01T00:00:00.000+08:00,2,0,0,0,0,0,0,0,ok\n"
                                        "2027-01-01T00:00:01.000+08:00,3,0,0,0,0,0,0,0,ok\n");
    const QString day1 = write(dir, "kv7310-20261231-235958.csv",
                               header + "2026-12-31T23:59:58.000+08:00,0,0,0,0,0,0,0,0,ok\n"
                                        "2026-12-31T23:59:59.000+08:00,1,0,0,0,0,0,0,0,ok\n");
    SampleStore store;
    LogReport report;
    // Given in either order, the days follow each other.
    QVERIFY(ReadLogs({day2, day1}, store, report));
    QCOMPARE(store.size(), std::size_t(4));
    for (std::size_t i = 0; i < 4; ++i) {
        // ch1 holds the expected position, so a row out of place shows at once: row 2 is midnight,
        // the first row of the file that was passed first.
        QCOMPARE(store.time(i), kLate - 1000 + std::int64_t(i) * 1000);
        QCOMPARE(cell(store, i, 0), QString::number(i));
    }
}

void TstLogReader::malformedLinesAreCountedAndTheRestKept()
{
    QTemporaryDir dir;
    const QString path = write(dir, "bad.csv",
                               "time,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,status\n"
                               "2026-12-31T14:05:00.000+08:00,1,0,0,0,0,0,0,0,ok\n"
                               "2026-12-31T14:05:01.000+08:00,2,0,0\n"                  // cut short
                               "2026-12-31T14:05:02.000+08:00,x,0,0,0,0,0,0,0,ok\n"     // not a number
                               "2026-12-31T14:05:03.000+08:00,99999,0,0,0,0,0,0,0,ok\n" // beyond a word
                               "2026-12-31T14:04:00.000+08:00,5,0,0,0,0,0,0,0,ok\n"     // back in time
                               "\"2026-12-31T14:05:04.000+08:00,6,0,0,0,0,0,0,0,ok\n"   // open quote
                               "\n"
                               "2026-12-31T14:05:05.000+08:00,7,0,0,0,0,0,0,0,ok"); // no line end
    SampleStore store;
    LogReport report;
    QVERIFY(ReadLogs({path}, store, report));
    // Of the eight lines after the header, the first and the last are kept, five count as bad, and
    // the blank one counts as neither. The last has no line end and is still read.
    QCOMPARE(store.size(), std::size_t(2));
    QCOMPARE(cell(store, 0, 0), "1");
    QCOMPARE(cell(store, 1, 0), "7");
    QCOMPARE(report.bad, 5);
    QVERIFY2(report.firstBad.endsWith("第 3 行"), qPrintable(report.firstBad));
}

void TstLogReader::aFileThatIsNoLogIsRefused()
{
    QTemporaryDir dir;
    const QString json = write(dir, "config.json", "{\"format\": 1}\n");
    const QString good = write(dir, "good.csv", "time,ch1,status\n2026-12-31T14:05:00.000+08:00,1,ok\n");
    SampleStore store;
    LogReport report;
    // The good log comes first, yet the store must stay empty: one refused file keeps the rows of
    // the others out as well.
    QVERIFY(!ReadLogs({good, json}, store, report));
    QVERIFY(report.error.contains("config.json"));
    QVERIFY(store.empty());
    QVERIFY(!ReadLogs({dir.filePath("missing.csv")}, store, report));
    QVERIFY(report.error.contains("missing.csv"));
}

void TstLogReader::marksBesideALogComeBack()
{
    QTemporaryDir dir;
    // The log itself is not created; marks need just its name.
    const QString log = dir.filePath("a.csv");
    QVERIFY(AppendMark(MarksFileOf(log), {kLate, QStringLiteral("CH1偏移值 0.1→0.5")}));
    // Appended second but 5 s earlier, this mark has to come back first, since ReadMarks returns
    // them in time order. Its comma and quotes test the quoting on the way out and in.
    QVERIFY(AppendMark(MarksFileOf(log), {kLate - 5000, QStringLiteral("note, with \"quotes\"")}));
    // Starts at -1 so that the 0 below proves that ReadMarks has set it.
    int bad = -1;
    const QList<Mark> marks = ReadMarks(MarksFileOf(log), &bad);
    QCOMPARE(bad, 0);
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks[0].msecs, kLate - 5000);
    QCOMPARE(marks[0].text, "note, with \"quotes\"");
    QCOMPARE(marks[1].text, "CH1偏移值 0.1→0.5");
}

QTEST_GUILESS_MAIN(TstLogReader)
#include "tst_logreader.moc"
