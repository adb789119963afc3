/*
 * Feeds BusStats with finished requests of known times and compares the table it makes of them,
 * one row per port and station. The table test writes its events in milliseconds, converts them to
 * the microseconds that record takes, adds stray replies separately and checks the cells as text.
 * Two further tests look at TimeSpread alone with many samples, and at clear. A request with a
 * garbled reply still counts as sent and towards the poll interval, yet gives no response time.
 */
#include "services/busstats.h"

#include <QTest>

namespace {
using O = BusStats::Outcome;
// One request as a table row gives it; pdu is hex without station or CRC, and exception is set
// only in rows that end in one.
struct Ev
{
    int station;
    const char *pdu;
    double sentMs;
    double replyMs; // -1: none
    O outcome;
    int exception = 0;
    bool echo = false;
};
using Evs = QList<Ev>;
} // namespace

Q_DECLARE_METATYPE(Evs)

// The counters and times of a line from the requests as they ended.
class TstBusStats : public QObject
{
    Q_OBJECT
private slots:
    void table_data();
    void table();
    void percentilesOfManySamples();
    void clearForgetsIntervalsToo();
};

void TstBusStats::table_data()
{
    QTest::addColumn<Evs>("events");
    QTest::addColumn<int>("strays");
    // Per station: the cells of BusStats::cells after the port.
    QTest::addColumn<QList<QStringList>>("rows");

    const char *all = "0300280008";
    // Response times are reply minus sending, 20, 30 and 40 ms; the intervals run from sending to
    // sending, 1000 and 1010 ms.
    QTest::newRow("a healthy poll: response times and the achieved interval")
        << Evs{{1, all, 0, 20, O::Replied},
               {1, all, 1000, 1030, O::Replied},
               {1, all, 2010, 2050, O::Replied}}
        << 0
        << QList<QStringList>{{"1", "3", "3", "0", "0", "0", "0", "0", "0", "0", "20.0", "30.0", "40.0",
                               "40.0", "1000.0", "1010.0"}};
    // Of 7 requests 3 count as answered, the good reply and the two exceptions, and only those
    // give response times, 10 ms each. The bad replies after 20, 3 and 12 ms leave no trace there.
    QTest::newRow("every way a request fails, each counted once")
        << Evs{{1, all, 0, -1, O::NoReply},
               {1, all, 1000, 1020, O::BadCrc},
               {1, all, 2000, 2003, O::Short},
               {1, all, 3000, 3010, O::Exception, 2},
               {1, all, 4000, 4010, O::Exception, 2},
               {1, all, 5000, 5012, O::Foreign},
               {1, all, 6000, 6010, O::Replied, 0, true}}
        << 1
        << QList<QStringList>{{"1", "7", "3", "1", "1", "1", "02×2", "1", "1", "1", "10.0", "10.0", "10.0",
                               "10.0", "1000.0", "1000.0"}};
    // Station 1's two requests differ in their PDU, so neither station has an interval. Of its
    // times 5 and 10 ms the median shown is the lower.
    QTest::newRow("stations apart; a different request is no poll of another")
        << Evs{{1, all, 0, 10, O::Replied},
               {2, all, 5, 25, O::Replied},
               {1, "0300200001", 500, 505, O::Replied}}
        << 0
        << QList<QStringList>{
               {"1", "2", "2", "0", "0", "0", "0", "0", "0", "0", "5.00", "5.00", "10.0", "10.0", "-", "-"},
               {"2", "1", "1", "0", "0", "0", "0", "0", "0", "0", "20.0", "20.0", "20.0", "20.0", "-", "-"}};
    QTest::newRow("a broadcast is sent, never answered or missed")
        << Evs{{0, "060025AA55", 0, -1, O::Broadcast}} << 0
        << QList<QStringList>{
               {"0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "-", "-", "-", "-", "-", "-"}};
}

void TstBusStats::table()
{
    QFETCH(Evs, events);
    QFETCH(int, strays);
    QFETCH(QList<QStringList>, rows);

    BusStats stats;
    for (const Ev &e : events) {
        BusStats::Event ev;
        ev.port = QStringLiteral("COM1");
        ev.station = e.station;
        ev.request = QByteArray::fromHex(QByteArray(e.pdu).replace(' ', ""));
        ev.sentUs = static_cast<std::int64_t>(e.sentMs * 1000);
        // -1 is passed on unscaled; 1030 ms becomes 1030000.
        ev.replyUs = e.replyMs < 0 ? -1 : static_cast<std::int64_t>(e.replyMs * 1000);
        ev.outcome = e.outcome;
        ev.exception = e.exception;
        ev.echoStripped = e.echo;
        stats.record(ev);
    }
    for (int i = 0; i < strays; ++i)
        stats.stray(QStringLiteral("COM1"), 1);
    const QList<BusStats::Row> got = stats.rows();
    QCOMPARE(got.size(), rows.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        const QStringList cells = BusStats::cells(got[i]);
        QCOMPARE(cells.front(), QStringLiteral("COM1"));
        QCOMPARE(cells.mid(1), rows[i]);
    }
    QCOMPARE(BusStats::header().size(), BusStats::cells(got.front()).size());
}

// Median and 95th percentile of a long run stay within the buckets' 2 %.
void TstBusStats::percentilesOfManySamples()
{
    TimeSpread s;
    for (int i = 1; i <= 10000; ++i)
        s.add(i / 1000.0); // 0.001 .. 10 ms, evenly: past what is kept exactly
    QCOMPARE(s.min(), 0.001);
    QCOMPARE(s.max(), 10.0);
    // The margins are 2 % of the true values: 0.1 for 5.0 here and 0.19 for 9.5 below.
    QVERIFY2(std::abs(s.percentile(0.5) - 5.0) <= 0.1, qPrintable(QString::number(s.percentile(0.5))));
    QVERIFY2(std::abs(s.percentile(0.95) - 9.5) <= 0.19, qPrintable(QString::number(s.percentile(0.95))));
}

void TstBusStats::clearForgetsIntervalsToo()
{
    BusStats stats;
    BusStats::Event e;
    e.port = QStringLiteral("COM1");
    e.station = 1;
    e.request = QByteArray::fromHex("0300280008");
    e.sentUs = 0;
    stats.record(e);
    stats.clear();
    QVERIFY(stats.isEmpty());
    e.sentUs = 5'000'000;
    stats.record(e);
    // Had the sending at 0 outlived clear, the same request at 5 s would have counted one interval
    // of 5000 ms.
    QCOMPARE(stats.rows().front().interval.count(), 0);
}

QTEST_APPLESS_MAIN(TstBusStats)
#include "tst_busstats.moc"
