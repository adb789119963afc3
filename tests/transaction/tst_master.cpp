#include "fakechannel.h"
#include "rtu/codec.h"
#include "serial/rtuchannel.h"
#include "transaction/transaction.h"
#include "virtualclock.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(Transaction::Outcome)
Q_DECLARE_METATYPE(Transaction::Record::Kind)

namespace {

QByteArray F(const char *hex)
{
    return WithCRC(QByteArray::fromHex(hex));
}

const QByteArray kCh1 = QByteArray::fromHex("010300280001");
const QByteArray kCh2 = QByteArray::fromHex("010300290001");

enum class Kind { Burst, Stream, RtuSerial };

using Arrivals = QList<std::pair<qint64, QByteArray>>; // ms after the request's write, bytes

// The master over one kind of line in virtual time: the window's polled line (bursts, Timer1),
// a stream, and the Modbus-timed serial channel over a fake port at 9600 8N1.
struct Rig
{
    Kind kind;
    std::unique_ptr<FakeChannel> fake;
    FakeSerialDevice device;
    VirtualLineClock clock;
    std::unique_ptr<RtuChannel> rtu;
    Transaction txn;
    QList<Transaction::Result> results;
    QList<Transaction::Record> records;
    QList<QByteArray> strays;

    explicit Rig(Kind k) : kind(k)
    {
        Channel *channel = nullptr;
        if (kind == Kind::RtuSerial) {
            rtu = std::make_unique<RtuChannel>(device, clock);
            rtu->setLine({QStringLiteral("fake"), 9600, 'N', 1, std::nullopt});
            rtu->open();
            channel = rtu.get();
        } else {
            fake = std::make_unique<FakeChannel>(kind == Kind::Burst ? Channel::Framing::Burst
                                                                     : Channel::Framing::Stream,
                                                 kind == Kind::Burst ? 100 : 4);
            channel = fake.get();
        }
        txn.setChannel(channel);
        if (kind != Kind::Burst) txn.setReplyMarginMs(100); // kv7310ctl's --timeout, short
        QObject::connect(&txn, &Transaction::finished,
                         [this](const Transaction::Result &r) { results << r; });
        QObject::connect(&txn, &Transaction::recorded,
                         [this](const Transaction::Record &r) { records << r; });
        QObject::connect(&txn, &Transaction::stray, [this](const QByteArray &b, qint64) { strays << b; });
    }
    QList<FakeChannel::Write> writes() const { return fake ? fake->writes : device.writes; }
    void arrive(qint64 ms, const QByteArray &bytes)
    {
        if (fake)
            fake->arrive(ms, bytes);
        else
            device.arrive(ms, bytes);
    }
    bool runUntil(const std::function<bool()> &done, qint64 ms = 10000)
    {
        return VirtualClock::instance()->runUntil(done, ms);
    }
};

} // namespace

// One master, three kinds of line: when a reply is credited, when the request has none, and when
// the next request goes.
class TstMaster : public QObject
{
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
    void silenceBeforeEveryRequest();
    void lateAnswerHoldsItsStationOnly();
    void echoLearnt();
    void echoCutBeforeItsLastByteIsNoAnswer();
    void writeToStationZeroAwaitsNothing();
    void portPulledEndsNothingByItself();
    void nothingFromBeforeAScanIsJudgedAfterIt();
};

void TstMaster::replies_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Arrivals>("arrivals");
    QTest::addColumn<Transaction::Outcome>("outcome");
    QTest::addColumn<Transaction::Record::Kind>("record");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<qint64>("nextAt"); // ms from the first write to the second

    using O = Transaction::Outcome;
    using R = Transaction::Record::Kind;
    const QByteArray good = F("01030200FA");
    const QByteArray echo = WithCRC(kCh1);
    struct Case
    {
        const char *name;
        Arrivals arrivals;
        O outcome;
        R record;
        QByteArray reply;
        qint64 burstAt, streamAt, rtuAt;
    };
    // Burst: a reply is judged 300 ms (Timer1) after its burst ends (100 ms quiet); time-out
    // 7 + 100 + 300 + 1000 ms. Stream: judged when whole; time-out 8 + 7 + 4 + 100 ms, and a
    // request that got nothing holds its station for the margin and the longest reply again.
    // Modbus-timed serial at 9600: the same, each request after 3.65 ms of silence (4 ms on the
    // millisecond clock); its first request waited that long after the port opened, and its
    // time-out runs from the submit.
    const QList<Case> cases = {
        {"answer", {{20, good}}, O::Replied, R::Replied, good, 420, 20, 24},
        {"exception", {{20, F("018302")}}, O::Exception, R::Exception, F("018302"), 420, 20, 24},
        {"echo, then the answer", {{0, echo}, {20, good}}, O::Replied, R::Replied, good, 420, 20, 24},
        {"echo alone", {{0, echo}}, O::NoReply, R::NoReply, {}, 1407, 119 + 111, 115 + 111},
        {"echo alone, cut by a pause",
         {{0, echo.left(3)}, {20, echo.mid(3)}},
         O::NoReply,
         R::NoReply,
         {},
         1407,
         119 + 111,
         115 + 111},
        {"nothing", {}, O::NoReply, R::NoReply, {}, 1407, 230, 226},
        {"another station's answer", {{20, F("02030200FA")}}, O::NoReply, R::Foreign, {}, 1407, 230, 226},
        {"answer of two registers", {{20, F("010304000500FA")}}, O::NoReply, R::Foreign, {}, 1407, 230, 226},
        {"garbled", {{20, QByteArray::fromHex("01030200FA0000")}}, O::NoReply, R::BadCrc, {}, 1407, 230, 226},
        // Its CRC ends in 00, so the first six bytes pass the CRC check on their own.
        {"answer cut before its last byte",
         {{20, F("01030200F0").left(6)}, {80, F("01030200F0").mid(6)}},
         O::Replied,
         R::Replied,
         F("01030200F0"),
         480,
         80,
         84},
        {"split by 60 ms: one answer",
         {{20, good.left(3)}, {80, good.mid(3)}},
         O::Replied,
         R::Replied,
         good,
         480,
         80,
         84},
        {"a late answer, then the right one",
         {{20, F("01030400050006")}, {60, good}},
         O::Replied,
         R::Replied,
         good,
         1407, // one burst of both: neither frame alone, and no answer judged
         60,
         64},
    };
    for (const Case &c : cases) {
        const std::pair<Kind, qint64> kinds[] = {
            {Kind::Burst, c.burstAt}, {Kind::Stream, c.streamAt}, {Kind::RtuSerial, c.rtuAt}};
        for (const auto &[kind, at] : kinds) {
            const char *kindName = kind == Kind::Burst    ? "burst"
                                   : kind == Kind::Stream ? "stream"
                                                          : "rtu serial";
            O outcome = c.outcome;
            R record = c.record;
            QByteArray reply = c.reply;
            if (kind == Kind::Burst && QByteArray(c.name) == "a late answer, then the right one") {
                outcome = O::NoReply;
                record = R::BadCrc;
                reply.clear();
            }
            QTest::addRow("%s: %s", kindName, c.name)
                << int(kind) << c.arrivals << outcome << record << reply << at;
        }
    }
}

void TstMaster::replies()
{
    QFETCH(int, kind);
    QFETCH(Arrivals, arrivals);
    QFETCH(Transaction::Outcome, outcome);
    QFETCH(Transaction::Record::Kind, record);
    QFETCH(QByteArray, reply);
    QFETCH(qint64, nextAt);
    Rig rig{Kind(kind)};
    rig.txn.submit(2, kCh1);
    rig.txn.submit(3, kCh2);
    QVERIFY(rig.runUntil([&] { return rig.writes().size() == 1; }));
    const qint64 t0 = rig.writes()[0].atMs;
    QCOMPARE(rig.writes()[0].bytes, WithCRC(kCh1));
    for (const auto &[ms, bytes] : arrivals)
        rig.arrive(ms, bytes);
    QVERIFY(rig.runUntil([&] { return rig.writes().size() == 2; }));
    QCOMPARE(rig.writes()[1].bytes, WithCRC(kCh2));
    QCOMPARE(rig.writes()[1].atMs - t0, nextAt);
    QCOMPARE(rig.results.size(), 1);
    QCOMPARE(rig.results[0].outcome, outcome);
    QCOMPARE(rig.results[0].code, 2);
    QCOMPARE(rig.results[0].reply.toHex(' '), reply.toHex(' '));
    QCOMPARE(rig.records.size(), 1);
    QCOMPARE(rig.records[0].kind, record);
    QCOMPARE(rig.records[0].sentAt, t0 * 1000);
    QCOMPARE(rig.records[0].echoStripped,
             outcome != Transaction::Outcome::NoReply && arrivals.value(0).second == WithCRC(kCh1));
    if (record == Transaction::Record::Kind::Foreign) QVERIFY(!rig.strays.isEmpty());
}

// The line's silence is kept before every request, after the module's answer and after its own
// request's last byte, measured on the fake clock.
void TstMaster::silenceBeforeEveryRequest()
{
    Rig rig(Kind::RtuSerial);
    const QByteArray good = F("01030200FA");
    int answered = 0;
    for (int i = 0; i < 5; ++i)
        rig.txn.submit(i, kCh1, [&answered](const Transaction::Result &) { ++answered; });
    qint64 lastByte = 0;
    for (int i = 0; i < 5; ++i) {
        QVERIFY(rig.runUntil([&] { return rig.writes().size() == i + 1; }));
        const qint64 at = rig.writes()[i].atMs;
        QVERIFY2(
            at - lastByte >= 4,
            qPrintable(
                QStringLiteral("request %1 %2 ms after the line's last byte").arg(i).arg(at - lastByte)));
        // The module answers at once, right after the request's 8.3 ms on the line.
        rig.arrive(9, good);
        QVERIFY(rig.runUntil([&] { return answered == i + 1; }));
        lastByte = at + 9;
    }
}

// A request that got nothing: its station may still answer late, so the next request to it waits
// that out; another station is asked at once.
void TstMaster::lateAnswerHoldsItsStationOnly()
{
    Rig rig(Kind::Stream);
    rig.txn.submit(1, kCh1);
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 1; }));
    const qint64 failedAt = VirtualClock::instance()->now();
    QVERIFY(rig.txn.lateAnswersUntil() > failedAt * 1000);
    QCOMPARE(rig.txn.submit(2, QByteArray::fromHex("020300280001")), Transaction::Submitted::Sent);
    QCOMPARE(rig.writes().last().atMs, failedAt);
    rig.arrive(5, F("02030200FA"));
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 2; }));
    // Station 1's late answer comes while its next request waits: let go, not taken for it.
    QCOMPARE(rig.txn.submit(3, kCh1), Transaction::Submitted::Queued);
    rig.arrive(30, F("01030200FA"));
    QVERIFY(rig.runUntil([&] { return rig.writes().size() == 3; }));
    QCOMPARE(rig.writes().last().atMs, failedAt + 111);
    QCOMPARE(rig.strays.value(0).toHex(' '), F("01030200FA").toHex(' '));
    rig.arrive(5, F("01030200FB"));
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 3; }));
    QCOMPARE(rig.results[2].reply.toHex(' '), F("01030200FB").toHex(' '));
}

// A write of one register is answered by a copy of itself, as an echoing line also gives one: on
// a stream, only a line known to echo waits for the second copy.
void TstMaster::echoLearnt()
{
    Rig rig(Kind::Stream);
    const QByteArray write = QByteArray::fromHex("010602F80005");
    QCOMPARE(rig.txn.echo(), Transaction::Echo::Unknown);
    rig.txn.submit(1, kCh1);
    rig.arrive(0, WithCRC(kCh1));
    rig.arrive(10, F("01030200FA"));
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 1; }));
    QCOMPARE(rig.txn.echo(), Transaction::Echo::Yes);
    rig.txn.submit(2, write);
    rig.arrive(0, WithCRC(write)); // the echo: not yet the answer
    QVERIFY(!rig.runUntil([&] { return rig.results.size() == 2; }, 50));
    rig.arrive(0, WithCRC(write));
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 2; }));
    QCOMPARE(rig.results[1].outcome, Transaction::Outcome::Replied);
    QVERIFY(rig.records[1].echoStripped);
    // Opened again, the line may be another: learnt afresh.
    rig.fake->open();
    QCOMPARE(rig.txn.echo(), Transaction::Echo::Unknown);
}

// The id read's CRC ends in 00: its echo without the last byte passes the CRC check, yet a line
// that only echoes gives no answer, and nothing foreign.
void TstMaster::echoCutBeforeItsLastByteIsNoAnswer()
{
    const QByteArray echo = F("010300210001");
    QCOMPARE(echo.right(1), QByteArray(1, '\0'));
    for (const Kind kind : {Kind::Burst, Kind::Stream, Kind::RtuSerial}) {
        Rig rig(kind);
        rig.txn.submit(1, echo.left(6));
        QVERIFY(rig.runUntil([&] { return rig.writes().size() == 1; }));
        rig.arrive(0, echo.left(7));
        rig.arrive(20, echo.mid(7));
        QVERIFY(rig.runUntil([&] { return rig.results.size() == 1; }));
        QCOMPARE(rig.results[0].outcome, Transaction::Outcome::NoReply);
        QCOMPARE(rig.records[0].kind, Transaction::Record::Kind::NoReply);
        QCOMPARE(rig.strays, QList<QByteArray>());
    }
}

void TstMaster::writeToStationZeroAwaitsNothing()
{
    for (const Kind kind : {Kind::Burst, Kind::Stream}) {
        Rig rig(kind);
        rig.txn.submit(1, QByteArray::fromHex("0006010B0003"));
        rig.txn.submit(2, kCh1);
        QVERIFY(rig.runUntil([&] { return rig.writes().size() == 2; }));
        QCOMPARE(rig.writes()[1].atMs - rig.writes()[0].atMs, kind == Kind::Burst ? 400 : 4);
        QCOMPARE(rig.results[0].outcome, Transaction::Outcome::Broadcast);
        QCOMPARE(rig.records[0].kind, Transaction::Record::Kind::Broadcast);
    }
}

// A pulled adapter closes the Modbus-timed channel, which refuses what comes after; the request
// on the wire ends at its time-out, told as no answer, unless its owner cancels it first.
void TstMaster::portPulledEndsNothingByItself()
{
    Rig rig(Kind::RtuSerial);
    QSignalSpy lost(rig.rtu.get(), &Channel::lost);
    rig.txn.submit(1, kCh1);
    QVERIFY(rig.runUntil([&] { return rig.writes().size() == 1; }));
    rig.device.pull();
    QCOMPARE(lost.size(), 1);
    QVERIFY(!rig.rtu->isOpen());
    QCOMPARE(rig.txn.submit(2, kCh2), Transaction::Submitted::Closed);
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 1; }));
    QCOMPARE(rig.results[0].outcome, Transaction::Outcome::NoReply);
    QCOMPARE(rig.writes().size(), 1);
}

// Half an answer was on its way when the scan took the line: after the scan the next answer is
// judged alone, not behind those bytes.
void TstMaster::nothingFromBeforeAScanIsJudgedAfterIt()
{
    Rig rig(Kind::Burst);
    const QByteArray good = F("01030200FA");
    rig.txn.submit(1, kCh1);
    rig.arrive(10, good.left(3));
    rig.runUntil([] { return false; }, 20); // the half answer is in
    rig.txn.pause();
    rig.txn.resume();
    QCOMPARE(rig.txn.submit(2, kCh1), Transaction::Submitted::Sent);
    rig.arrive(20, good);
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 2; }));
    QCOMPARE(rig.results[1].outcome, Transaction::Outcome::Replied);
}

VIRTUAL_QTEST_GUILESS_MAIN(TstMaster)

#include "tst_master.moc"
