#include "fakechannel.h"
#include "rtu/codec.h"
#include "rtu/mbap.h"
#include "transaction/transaction.h"
#include "virtualclock.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(Transaction::Outcome)

namespace {

QByteArray H(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// The master over a Modbus TCP line in virtual time: whole frames, a gateway's margin.
struct Rig
{
    FakeChannel line{Channel::Framing::Frames, 0, 1, Channel::Adu::Mbap};
    Transaction txn;
    QList<Transaction::Result> results;
    QList<Transaction::Record> records;
    QStringList monitor;
    Rig()
    {
        txn.setChannel(&line);
        txn.setReplyMarginMs(200);
        QObject::connect(&txn, &Transaction::finished,
                         [this](const Transaction::Result &r) { results << r; });
        QObject::connect(&txn, &Transaction::recorded,
                         [this](const Transaction::Record &r) { records << r; });
        QObject::connect(&txn, &Transaction::monitorLine, [this](const QString &l) { monitor << l; });
    }
    bool runUntil(const std::function<bool()> &done)
    {
        return VirtualClock::instance()->runUntil(done, 10000);
    }
};

} // namespace

// The master on a Modbus TCP channel: requests under a transaction id and unit, answers credited
// by both, decoders fed the same reply as on a serial line.
class TstMbapMaster : public QObject
{
    Q_OBJECT
private slots:
    void answerCreditedByTransactionAndUnit();
    void lateAnswerOfAnEarlierRequestNeverCounts();
    void gatewayExceptionIsTheModulesSilence();
    void writeToUnitZeroAwaitsNothing();
    void requestTheLineRefusedIsNotShownAsSent();
};

void TstMbapMaster::answerCreditedByTransactionAndUnit()
{
    Rig rig;
    rig.txn.submit(1, std::uint8_t(1), H("03 0028 0001"));
    QVERIFY(rig.runUntil([&] { return rig.line.writes.size() == 1; }));
    QCOMPARE(rig.line.writes[0].bytes.toHex(' '), H("0001 0000 0006 01 03 0028 0001").toHex(' '));
    // Another unit's answer and a broken header go by; ours counts.
    rig.line.arrive(5, H("0001 0000 0005 02 03 02 00FD"));
    rig.line.arrive(6, H("0001 0001 0005 01 03 02 00FD"));
    rig.line.arrive(7, H("0001 0000 0005 01 03 02 00FD"));
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 1; }));
    QCOMPARE(rig.results[0].outcome, Transaction::Outcome::Replied);
    // The decoders read it as the RTU frame it stands for.
    QCOMPARE(rig.results[0].reply, WithCRC(H("01 03 02 00FD")));
    // The monitor shows what went over the wire, MBAP header included.
    QVERIFY2(rig.monitor.join(u'|').contains(QStringLiteral("00 01 00 00 00 06 01 03 00 28 00 01")),
             qPrintable(rig.monitor.join(u'|')));
    QVERIFY2(rig.monitor.join(u'|').contains(QStringLiteral("00 01 00 00 00 05 01 03 02 00 FD")),
             qPrintable(rig.monitor.join(u'|')));
}

void TstMbapMaster::lateAnswerOfAnEarlierRequestNeverCounts()
{
    Rig rig;
    rig.txn.submit(1, std::uint8_t(1), H("03 0028 0001"));
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 1; }));
    QCOMPARE(rig.results[0].outcome, Transaction::Outcome::NoReply);
    rig.txn.submit(2, std::uint8_t(1), H("03 0029 0001"));
    QVERIFY(rig.runUntil([&] { return rig.line.writes.size() == 2; }));
    QCOMPARE(rig.line.writes[1].bytes.left(2), H("0002"));
    // The first request's answer comes now, and looks like an answer to the second.
    rig.line.arrive(3, H("0001 0000 0005 01 03 02 0111"));
    rig.line.arrive(8, H("0002 0000 0005 01 03 02 0222"));
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 2; }));
    QCOMPARE(rig.results[1].outcome, Transaction::Outcome::Replied);
    QCOMPARE(rig.results[1].reply, WithCRC(H("01 03 02 0222")));
}

void TstMbapMaster::gatewayExceptionIsTheModulesSilence()
{
    Rig rig;
    rig.txn.submit(1, std::uint8_t(1), H("03 0028 0001"));
    rig.line.arrive(5, H("0001 0000 0003 01 83 0B"));
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 1; }));
    QCOMPARE(rig.results[0].outcome, Transaction::Outcome::Exception);
    QCOMPARE(rig.records[0].kind, Transaction::Record::Kind::NoReply);
    QVERIFY2(rig.monitor.join(u'|').contains(QStringLiteral("网关目标设备响应失败")),
             qPrintable(rig.monitor.join(u'|')));
}

void TstMbapMaster::writeToUnitZeroAwaitsNothing()
{
    Rig rig;
    rig.txn.submit(1, std::uint8_t(0), H("06 02F8 0001"));
    rig.txn.submit(2, std::uint8_t(1), H("03 0028 0001"));
    QVERIFY(rig.runUntil([&] { return rig.line.writes.size() == 2; }));
    QCOMPARE(rig.line.writes[0].bytes.toHex(' '), H("0001 0000 0006 00 06 02F8 0001").toHex(' '));
    QCOMPARE(rig.results[0].outcome, Transaction::Outcome::Broadcast);
}

// A dropped connection takes no bytes until its next try: the request runs to its time-out as an
// unanswered one (no burst of the requests behind it), and the monitor does not say it was sent.
void TstMbapMaster::requestTheLineRefusedIsNotShownAsSent()
{
    Rig rig;
    rig.line.refuseWrites = true;
    const qint64 t0 = VirtualClock::instance()->now();
    rig.txn.submit(1, std::uint8_t(1), H("03 0028 0001"));
    rig.txn.submit(2, std::uint8_t(1), H("03 0029 0001"));
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 1; }));
    QCOMPARE(rig.results[0].outcome, Transaction::Outcome::NoReply);
    QVERIFY(VirtualClock::instance()->now() - t0 >= rig.txn.ReplyTimeoutMs(WithCRC(H("01 03 0028 0001"))));
    const QString shown = rig.monitor.join(u'|');
    QVERIFY2(
        rig.monitor.value(0).startsWith(QStringLiteral("未能发送: \r\n00 01 00 00 00 06 01 03 00 28 00 01")),
        qPrintable(shown));
    for (const QString &line : rig.monitor)
        QVERIFY2(!line.startsWith(QStringLiteral("发送: ")), qPrintable(shown));
}

VIRTUAL_QTEST_GUILESS_MAIN(TstMbapMaster)
#include "tst_mbapmaster.moc"
