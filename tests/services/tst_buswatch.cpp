#include "channel/channel.h"
#include "rtu/codec.h"
#include "services/buswatch.h"
#include "virtualtry.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A stream line on the virtual clock: what the master writes is kept, what the test says
// arrives comes at the time it says.
class FakeLine : public Channel
{
public:
    Adu adu() const override { return Adu::Rtu; }
    Framing framing() const override { return Framing::Stream; }
    bool open() override { return m_open = true; }
    void close() override { m_open = false; }
    State state() const override { return m_open ? State::Open : State::Closed; }
    bool write(const QByteArray &bytes) override
    {
        emit written(bytes, now());
        return true;
    }
    int carryMs(int bytes) const override { return bytes; }
    qint64 now() const override { return VirtualClock::instance()->now() * 1000; }
    QString name() const override { return QStringLiteral("COM1"); }
    QString error() const override { return {}; }
    void arrive(const QByteArray &bytes)
    {
        emit bytesArrived(bytes, now());
        emit frameEnded(now());
    }

private:
    bool m_open = false;
};

QByteArray F(const char *hex)
{
    return WithCRC(QByteArray::fromHex(hex));
}

// What comes back for one request: after `afterMs`, `bytes` (nothing when empty); with
// `afterMs` below 0, once the request has ended without them.
struct Answer
{
    int afterMs;
    QByteArray bytes;
};
using Answers = QList<Answer>;

} // namespace

Q_DECLARE_METATYPE(Answers)

// The master's record of each request, as the statistics and the traffic log take it.
class TstBusWatch : public QObject
{
    Q_OBJECT
private slots:
    void lineEvents_data();
    void lineEvents();
};

void TstBusWatch::lineEvents_data()
{
    QTest::addColumn<Answers>("answers");   // one request of CH1 each, 1 s apart
    QTest::addColumn<QStringList>("cells"); // after port and station
    QTest::addColumn<QStringList>("trace"); // direction and decoding of each line

    const QByteArray ch1 = F("010300280001"), reply = F("01030200FA"), exception = F("018302");
    QByteArray garbled = reply;
    garbled[4] = char(garbled[4] ^ 1);
    QTest::newRow("answered, times and the poll's interval")
        << Answers{{20, reply}, {40, reply}}
        << QStringList{"2", "2",    "0",    "0",    "0",    "0",      "0",     "0",
                       "0", "20.0", "20.0", "40.0", "40.0", "1000.0", "1000.0"}
        << QStringList{"发送 读 CH1", "接收 CH1=25", "发送 读 CH1", "接收 CH1=25"};
    QTest::newRow("no reply, a bad CRC, an exception")
        << Answers{{0, {}}, {20, garbled}, {10, exception}}
        << QStringList{"3", "1",    "1",    "1",    "0",    "02×1",   "0",     "0",
                       "0", "10.0", "10.0", "10.0", "10.0", "1000.0", "1000.0"}
        << QStringList{"发送 读 CH1",  "无应答",      "发送 读 CH1",
                       "接收 CRC错误", "发送 读 CH1", "接收 从站返回异常: 02 非法数据地址"};
    QTest::newRow("a late reply counts once, as a stray")
        << Answers{{-1, reply}}
        << QStringList{"1", "0", "1", "0", "0", "0", "0", "0", "1", "-", "-", "-", "-", "-", "-"}
        << QStringList{"发送 读 CH1", "无应答", "接收 无对应请求"};
    QTest::newRow("the line's echo stripped")
        << Answers{{20, ch1 + reply}}
        << QStringList{"1", "1", "0", "0", "0", "0", "0", "1", "0", "20.0", "20.0", "20.0", "20.0", "-", "-"}
        << QStringList{"发送 读 CH1", "接收 CH1=25"};
}

void TstBusWatch::lineEvents()
{
    QFETCH(Answers, answers);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, trace);

    FakeLine line;
    line.open();
    Transaction master;
    master.setChannel(&line);
    master.setReplyMarginMs(200);
    BusWatch watch;
    watch.attach(master, line, QStringLiteral("COM1"), 0);
    QTemporaryDir dir;
    QString error;
    QVERIFY(watch.trace().startFile(dir.filePath("t.log"), &error));

    const qint64 start = VirtualClock::instance()->now();
    for (qsizetype i = 0; i < answers.size(); ++i) {
        VirtualClock::instance()->advance(start + 1000 * i - VirtualClock::instance()->now());
        bool done = false;
        QCOMPARE(master.submit(0, QByteArray::fromHex("010300280001"),
                               [&](const Transaction::Result &) { done = true; }),
                 Transaction::Submitted::Sent);
        const Answer &a = answers[i];
        if (a.afterMs < 0) VTRY_VERIFY(done);
        if (!a.bytes.isEmpty()) {
            VirtualClock::instance()->advance(std::max(a.afterMs, 10));
            line.arrive(a.bytes);
        }
        VTRY_VERIFY(done);
    }
    QTest::qWait(0);
    const QList<BusStats::Row> rows = watch.stats().rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(BusStats::cells(rows[0]).mid(2), cells);

    QFile log(dir.filePath("t.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QStringList got;
    for (const QByteArray &l : log.readAll().split('\n')) {
        if (l.isEmpty()) continue;
        const QStringList f = QString::fromUtf8(l).split(QStringLiteral("  "));
        // time, direction, silence, hex, decoding; a missed reply has only its time and word
        got << (f.size() >= 5 ? f[1] + u' ' + f[4] : f.value(1));
    }
    QCOMPARE(got, trace);
}

VIRTUAL_QTEST_GUILESS_MAIN(TstBusWatch)
#include "tst_buswatch.moc"
