#include "fakehost.h"
#include "fakepcomm.h"
#include "rtu/codec.h"
#include "serial/ccomm.h"
#include "transaction/transaction.h"
#include "virtualclock.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(Transaction::Outcome)

namespace {

QByteArray F(const char *hex)
{
    return WithCRC(QByteArray::fromHex(hex));
}

const QByteArray kCh1 = QByteArray::fromHex("010300280001");
const QByteArray kCh2 = QByteArray::fromHex("010300290001");

// One channel on the fake library in virtual time, its transaction decoding into a window
// without widgets that holds the main window's groups.
struct Rig
{
    FakeTick tick;
    FakePComm lib;
    QTimer poll;
    cComm comm{lib, tick};
    FakeHost host;
    ReplyDispatch decoders;
    Transaction txn;
    QStringList lines; // "time text" per monitor line
    QList<Transaction::Result> results;

    explicit Rig(int baud = 9600, int stopBit = 0, int parity = 0)
    {
        VirtualClock::instance()->setTick(&tick);
        lib.present = {1};
        comm.InitObject(&poll);
        comm.OpenComm(1, baud, stopBit, parity);
        txn.setChannel(&comm);
        decoders.attach(txn);
        for (const ModuleGroup *group : AllGroups())
            decoders.bind(*group, host);
        QObject::connect(&txn, &Transaction::monitorLine, [this](const QString &text) {
            lines << QString::number(now()) + " " + QString(text).replace("\r\n", "|");
        });
        QObject::connect(&txn, &Transaction::finished,
                         [this](const Transaction::Result &r) { results << r; });
    }
    ~Rig() { VirtualClock::instance()->setTick(nullptr); }
    static qint64 now() { return VirtualClock::instance()->now(); }
    // `bytes` reach the library `ms` from now.
    void arrive(qint64 ms, const QByteArray &bytes)
    {
        QTimer::singleShot(ms, &poll, [this, bytes] { lib.toRead += bytes; }); // gone with the rig
    }
    bool runUntil(const std::function<bool()> &done, qint64 ms = 10000)
    {
        return VirtualClock::instance()->runUntil(done, ms);
    }
};

} // namespace

// The request/reply cycle in virtual time: what a reply arriving at a given moment does to the
// awaited request and to the one queued behind it.
class TstTransaction : public QObject
{
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
    void replyTimeout_data();
    void replyTimeout();
    void queueIsBoundedAndKeepsItsOrder();
    void closingDropsWhatWaits();
    void broadcastWriteAwaitsNoAnswer();
    void pausedForAScan();
};

void TstTransaction::replies_data()
{
    QTest::addColumn<QList<qint64>>("at");         // ms after the write
    QTest::addColumn<QList<QByteArray>>("pieces"); // arriving then
    QTest::addColumn<QString>("ch1");              // CH1 afterwards
    QTest::addColumn<Transaction::Outcome>("outcome");
    QTest::addColumn<QStringList>("lines"); // the monitor's, after the first request's "发送"
    QTest::addColumn<qint64>("nextAt");     // when the queued CH2 read was written

    const QByteArray good = F("01030200FA");
    const QString sent2 = "发送: |" + GetHEXString(WithCRC(kCh2));
    const QString noReply = "无应答: " + GetHEXString(WithCRC(kCh1));
    const QString recv = "接收: |" + GetHEXString(good);
    using O = Transaction::Outcome;
    // A burst is judged 300 ms (Timer1) after the poll that finds it over (>100 ms quiet): the
    // 50 ms poll reads a reply written at 20 ms at 50, and finds it over at 200.
    QTest::newRow("answer") << QList<qint64>{20} << QList<QByteArray>{good} << "25" << O::Replied
                            << QStringList{"500 " + recv, "500 " + sent2} << qint64(500);
    QTest::newRow("exception") << QList<qint64>{20} << QList<QByteArray>{F("018302")} << "" << O::Exception
                               << QStringList{"500 接收: |" + GetHEXString(F("018302")),
                                              "500 从站返回异常: 02 非法数据地址", "500 " + sent2}
                               << qint64(500);
    QTest::newRow("echo, then the answer")
        << QList<qint64>{0, 20} << QList<QByteArray>{WithCRC(kCh1), good} << "25" << O::Replied
        << QStringList{"500 " + recv, "500 " + sent2} << qint64(500);
    QTest::newRow("echo alone") << QList<qint64>{0} << QList<QByteArray>{WithCRC(kCh1)} << "" << O::NoReply
                                << QStringList{"1408 " + noReply, "1408 " + sent2} << qint64(1408);
    QTest::newRow("echo, answer 520 ms later")
        << QList<qint64>{0, 520} << QList<QByteArray>{WithCRC(kCh1), good} << "25" << O::Replied
        << QStringList{"1000 " + recv, "1000 " + sent2} << qint64(1000);
    QTest::newRow("another station's answer")
        << QList<qint64>{20} << QList<QByteArray>{F("02030200FA")} << "" << O::NoReply
        << QStringList{"500 接收: |" + GetHEXString(F("02030200FA")), "1408 " + noReply, "1408 " + sent2}
        << qint64(1408);
    QTest::newRow("answer of two registers")
        << QList<qint64>{20} << QList<QByteArray>{F("010304000500FA")} << "" << O::NoReply
        << QStringList{"500 接收: |" + GetHEXString(F("010304000500FA")), "1408 " + noReply, "1408 " + sent2}
        << qint64(1408);
    QTest::newRow("garbled") << QList<qint64>{20} << QList<QByteArray>{QByteArray::fromHex("01030200FA0000")}
                             << "" << O::NoReply << QStringList{"1408 " + noReply, "1408 " + sent2}
                             << qint64(1408);
    QTest::newRow("garbled, then the answer")
        << QList<qint64>{20, 620} << QList<QByteArray>{QByteArray::fromHex("01030200"), good} << "25"
        << O::Replied << QStringList{"1100 " + recv, "1100 " + sent2} << qint64(1100);
    QTest::newRow("nothing") << QList<qint64>{} << QList<QByteArray>{} << "" << O::NoReply
                             << QStringList{"1408 " + noReply, "1408 " + sent2} << qint64(1408);
    QTest::newRow("split by 200 ms: one answer")
        << QList<qint64>{20, 220} << QList<QByteArray>{good.left(3), good.mid(3)} << "25" << O::Replied
        << QStringList{"700 " + recv, "700 " + sent2} << qint64(700);
    // Arrived before the time-out but judged after it: judged all the same.
    QTest::newRow("answer just inside the time-out")
        << QList<qint64>{1310} << QList<QByteArray>{good} << "25" << O::Replied
        << QStringList{"1800 " + recv, "1800 " + sent2} << qint64(1800);
    QTest::newRow("answer after the time-out")
        << QList<qint64>{1420} << QList<QByteArray>{good} << "" << O::NoReply
        << QStringList{"1408 " + noReply, "1408 " + sent2} << qint64(1408);
}

void TstTransaction::replies()
{
    QFETCH(QList<qint64>, at);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QString, ch1);
    QFETCH(Transaction::Outcome, outcome);
    QFETCH(QStringList, lines);
    QFETCH(qint64, nextAt);
    Rig rig;
    const qint64 t0 = Rig::now();
    QCOMPARE(rig.txn.submit(2, kCh1), Transaction::Submitted::Sent);
    QCOMPARE(rig.txn.submit(3, kCh2), Transaction::Submitted::Queued);
    QCOMPARE(rig.lib.written, WithCRC(kCh1));
    QCOMPARE(rig.txn.code(), 2);
    for (qsizetype i = 0; i < at.size(); ++i)
        rig.arrive(at[i], pieces[i]);
    QVERIFY(rig.runUntil([&] { return rig.lib.written.size() > WithCRC(kCh1).size(); }));
    QCOMPARE(rig.lib.written, WithCRC(kCh1) + WithCRC(kCh2));
    QCOMPARE(rig.txn.code(), 3);
    QCOMPARE(rig.host.texts.value("CH1"), ch1);
    QCOMPARE(rig.results.size(), 1);
    QCOMPARE(rig.results[0].outcome, outcome);
    QCOMPARE(rig.results[0].code, 2);
    QStringList shifted; // times from the first write
    for (const QString &l : rig.lines.mid(1))
        shifted << QString::number(l.section(' ', 0, 0).toLongLong() - t0) + " " + l.section(' ', 1);
    QCOMPARE(rig.lines.value(0), QString::number(t0) + " 发送: |" + GetHEXString(WithCRC(kCh1)));
    QCOMPARE(shifted, lines);
    QVERIFY(rig.lines.last().startsWith(QString::number(t0 + nextAt) + " "));
}

// From the write: the longest answer on the line at its settings, the idle gap, Timer1 and a second.
void TstTransaction::replyTimeout_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("stopBit"); // list positions
    QTest::addColumn<int>("parity");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("ms");
    QTest::newRow("CH1 at 9600 8N1") << 9600 << 0 << 0 << kCh1 << 8 + 100 + 300 + 1000;
    QTest::newRow("eight values at 300 8E2")
        << 300 << 1 << 2 << QByteArray::fromHex("000300280008") << 840 + 1400;
    QTest::newRow("a write at 115200") << 115200 << 0 << 0 << QByteArray::fromHex("010605F00F0A") << 1 + 1400;
    QTest::newRow("a write to station 00") << 9600 << 0 << 0 << QByteArray::fromHex("0006010B0003") << 400;
}

void TstTransaction::replyTimeout()
{
    QFETCH(int, baud);
    QFETCH(int, stopBit);
    QFETCH(int, parity);
    QFETCH(QByteArray, request);
    QFETCH(int, ms);
    Rig rig(baud, stopBit, parity);
    QCOMPARE(rig.txn.ReplyTimeoutMs(WithCRC(request)), ms);
}

void TstTransaction::queueIsBoundedAndKeepsItsOrder()
{
    Rig rig;
    QCOMPARE(rig.txn.submit(2, kCh1), Transaction::Submitted::Sent);
    QList<int> order;
    for (int i = 0; i < Transaction::QueueLimit; ++i) {
        const QByteArray req = QByteArray::fromHex("010300280001");
        QCOMPARE(rig.txn.submit(100 + i, req, [&order, i](const Transaction::Result &) { order << i; }),
                 Transaction::Submitted::Queued);
    }
    QCOMPARE(rig.txn.submit(99, kCh2), Transaction::Submitted::Full);
    QCOMPARE(rig.txn.code(), 2); // the refused request stored nothing
    QCOMPARE(rig.txn.queued(), Transaction::QueueLimit);
    // Each request answered in turn: every answer ends the one on the wire, then the next goes.
    const QByteArray answer = F("01030200FA");
    int written = 1;
    while (rig.txn.busy()) {
        rig.lib.toRead = answer;
        QVERIFY(rig.runUntil([&] { return rig.results.size() == written; }));
        ++written;
    }
    QCOMPARE(rig.lib.written, WithCRC(kCh1).repeated(Transaction::QueueLimit + 1));
    QList<int> expected;
    for (int i = 0; i < Transaction::QueueLimit; ++i)
        expected << i;
    QCOMPARE(order, expected);
}

void TstTransaction::closingDropsWhatWaits()
{
    Rig rig;
    rig.txn.submit(2, kCh1);
    rig.txn.submit(3, kCh2);
    rig.comm.CloseComm();
    rig.txn.cancel();
    QCOMPARE(rig.results.size(), 2);
    QCOMPARE(rig.results[0].outcome, Transaction::Outcome::Cancelled);
    QCOMPARE(rig.results[1].outcome, Transaction::Outcome::Cancelled);
    rig.runUntil([] { return false; }, 3000);
    QCOMPARE(rig.lines.size(), 1); // the first "发送" only: no "无应答" for what was dropped
    QCOMPARE(rig.txn.submit(2, kCh1), Transaction::Submitted::Closed);
}

// A write to station 00 is carried out by every module and answered by none: the next request
// follows after the time a window takes to judge an answer, and nothing is told.
void TstTransaction::broadcastWriteAwaitsNoAnswer()
{
    Rig rig;
    const qint64 t0 = Rig::now();
    rig.txn.submit(0, QByteArray::fromHex("0006010B0003"));
    rig.txn.submit(2, kCh1);
    QVERIFY(rig.runUntil([&] { return rig.results.size() == 1; }));
    QCOMPARE(Rig::now() - t0, 400);
    QCOMPARE(rig.results[0].outcome, Transaction::Outcome::Broadcast);
    QCOMPARE(rig.lib.written, F("0006010B0003") + WithCRC(kCh1));
    QCOMPARE(rig.lines.size(), 2); // both "发送"
}

// A scan borrows the channel and Timer1: the transaction leaves their events alone, refuses
// requests, and decodes nothing until resumed and asked again.
void TstTransaction::pausedForAScan()
{
    Rig rig;
    rig.txn.submit(2, kCh1);
    rig.txn.pause();
    QCOMPARE(rig.results.value(0).outcome, Transaction::Outcome::Cancelled);
    QCOMPARE(rig.txn.code(), -1);
    QCOMPARE(rig.txn.submit(2, kCh1), Transaction::Submitted::Paused);
    rig.lib.toRead = F("01030200FA");
    rig.runUntil([] { return false; }, 2000);
    QCOMPARE(rig.lines.size(), 1);
    QVERIFY(!rig.host.texts.contains("CH1"));
    rig.txn.resume();
    QCOMPARE(rig.txn.code(), -1);
    QCOMPARE(rig.txn.submit(2, kCh1), Transaction::Submitted::Sent);
    QCOMPARE(rig.txn.code(), 2);
}

VIRTUAL_QTEST_GUILESS_MAIN(TstTransaction)

#include "tst_transaction.moc"
