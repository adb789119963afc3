/*
 * Drives a cComm through a Rig whose polls carry an explicit time, so the idle gap is checked at
 * chosen milliseconds. Each test opens the port, feeds bytes with pollAt, then compares the number
 * of OnComm signals with what GetData returns. The two are independent: OnComm tells that a burst
 * has ended, while GetData hands out and empties whatever has been collected, even in the middle
 * of a burst. A burst ends at the first poll more than 100 ms after the last bytes, so a test
 * needs one more poll after the gap before it can expect the signal.
 */
#include "ccommrig.h"

#include <QSignalSpy>
#include <QTest>

// The channel's reception: bursts ended by the idle gap, collected until taken, a flood dropped,
// a read that fails.
class TstCCommReceive : public QObject
{
    Q_OBJECT
private slots:
    void idleGap_data();
    void idleGap();
    void piecesWithShortPausesAreOneBurst();
    void separateBurstsCollectUntilTaken();
    void takingDataMidBurstKeepsItPending();
    void overflowIsDroppedNotWrittenPast();
    void closedPortCollectsNothingButPendingBurstEnds();
    void readFailure_data();
    void readFailure();
};

void TstCCommReceive::idleGap_data()
{
    QTest::addColumn<quint32>("lastByte");
    QTest::addColumn<quint32>("later");
    QTest::addColumn<bool>("ended");
    QTest::newRow("50 ms") << 1000u << 1050u << false;
    QTest::newRow("100 ms") << 1000u << 1100u << false;
    QTest::newRow("101 ms") << 1000u << 1101u << true;
    // The time is an unsigned 32-bit count, so the gap has to be a wrapping difference: 0x00000050
    // - 0xFFFFFFF0 = 0x60 = 96, still within 100. The next row gives 0x70 = 112. Comparing the two
    // times directly would fail here, as the later one is the smaller number.
    QTest::newRow("96 ms across the wrap") << 0xFFFFFFF0u << 0x00000050u << false;
    QTest::newRow("112 ms across the wrap") << 0xFFFFFFF0u << 0x00000060u << true;
}

void TstCCommReceive::idleGap()
{
    QFETCH(quint32, lastByte);
    QFETCH(quint32, later);
    QFETCH(bool, ended);

    Rig rig;
    QCOMPARE(rig.open(), int(cComm::Opened));
    QSignalSpy onComm(&rig.comm, &cComm::OnComm);
    const QByteArray reply = QByteArray::fromHex("0103020005 7847");
    rig.pollAt(lastByte, reply);
    QCOMPARE(onComm.size(), 0);
    rig.pollAt(later);
    QCOMPARE(onComm.size(), ended ? 1 : 0);
    // The burst ends exactly once, however long the line stays quiet.
    rig.pollAt(later + 1000);
    rig.pollAt(later + 2000);
    // Rows still open at "later" get their signal from the poll at later + 1000; in the others
    // that poll must add none. Both kinds therefore end at exactly one.
    QCOMPARE(onComm.size(), 1);
    QCOMPARE(rig.comm.GetData(), reply);
}

void TstCCommReceive::piecesWithShortPausesAreOneBurst()
{
    Rig rig;
    QCOMPARE(rig.open(), int(cComm::Opened));
    QSignalSpy onComm(&rig.comm, &cComm::OnComm);
    rig.pollAt(0, "\x01\x03");
    rig.pollAt(50);
    // The length is given because the piece holds a zero byte: built from the bare literal, the
    // array would stop after \x02.
    rig.pollAt(100, QByteArray("\x02\x00", 2)); // 100 ms of quiet does not end it
    rig.pollAt(150);
    rig.pollAt(180, "\x05"); // nor does a poll that is not on the 50 ms grid
    rig.pollAt(230);
    rig.pollAt(280, "\x78\x47");
    rig.pollAt(330);
    rig.pollAt(380);
    QCOMPARE(onComm.size(), 0);
    // The last bytes came at 280, so 380 is exactly 100 ms and keeps the burst open; 381 is the
    // first millisecond that ends it.
    rig.pollAt(381);
    QCOMPARE(onComm.size(), 1);
    QCOMPARE(rig.comm.GetData(), QByteArray::fromHex("0103020005 7847"));
}

void TstCCommReceive::separateBurstsCollectUntilTaken()
{
    Rig rig;
    QCOMPARE(rig.open(), int(cComm::Opened));
    QSignalSpy onComm(&rig.comm, &cComm::OnComm);
    rig.pollAt(0, "first");
    rig.pollAt(150);
    QCOMPARE(onComm.size(), 1);
    rig.pollAt(200, "second");
    // 300 - 200 = 100, not yet over the limit, so the count stays at the one signal of "first".
    rig.pollAt(300);
    QCOMPARE(onComm.size(), 1);
    rig.pollAt(350);
    QCOMPARE(onComm.size(), 2);
    // 5 + 6 bytes: the end of a burst does not clear the buffer, and a second burst is appended to
    // an untaken first one.
    QCOMPARE(rig.comm.DataLen(), 11);
    QCOMPARE(rig.comm.GetData(), QByteArray("firstsecond"));
    QCOMPARE(rig.comm.DataLen(), 0);
    QCOMPARE(rig.comm.GetData(), QByteArray());
}

void TstCCommReceive::takingDataMidBurstKeepsItPending()
{
    Rig rig;
    QCOMPARE(rig.open(), int(cComm::Opened));
    QSignalSpy onComm(&rig.comm, &cComm::OnComm);
    rig.pollAt(0, "early");
    QCOMPARE(rig.comm.GetData(), QByteArray("early"));
    rig.pollAt(50, "late");
    // The gap is counted from "late" at 50, so 151 ends it. One signal comes for the whole burst,
    // though its first part had already been taken.
    rig.pollAt(151);
    QCOMPARE(onComm.size(), 1);
    QCOMPARE(rig.comm.GetData(), QByteArray("late"));
}

void TstCCommReceive::overflowIsDroppedNotWrittenPast()
{
    Rig rig;
    QCOMPARE(rig.open(), int(cComm::Opened));
    QSignalSpy onComm(&rig.comm, &cComm::OnComm);

    QByteArray stream(cComm::RecvBufferSize + 1500, Qt::Uninitialized);
    // The pattern repeats only every 251 bytes, which does not divide 1024, so a block stored
    // twice, skipped or shifted by a read's length would show in the comparison.
    for (qsizetype i = 0; i < stream.size(); ++i)
        stream[i] = char((i * 7) % 251);
    // A short first read, so that a later 1024-byte read straddles the end of the buffer.
    std::uint32_t t = 0;
    rig.pollAt(t, stream.left(100));
    rig.lib.toRead = stream.mid(100);
    // This loop ends only if the channel goes on reading with a full buffer and throws the surplus
    // away. Polls 50 ms apart keep it all one burst.
    while (!rig.lib.toRead.isEmpty())
        rig.pollAt(t += 50);

    QCOMPARE(rig.comm.DataLen(), cComm::RecvBufferSize);
    QCOMPARE(rig.comm.DroppedBytes(), qint64(1500));
    rig.pollAt(t += 101);
    QCOMPARE(onComm.size(), 1);
    QCOMPARE(rig.comm.GetData(), stream.left(cComm::RecvBufferSize));

    // Once taken, there is room again.
    rig.pollAt(t += 50, "next");
    QCOMPARE(rig.comm.GetData(), QByteArray("next"));
    // Taking the data frees the buffer but does not reset the count of dropped bytes.
    QCOMPARE(rig.comm.DroppedBytes(), qint64(1500));
}

void TstCCommReceive::closedPortCollectsNothingButPendingBurstEnds()
{
    Rig rig;
    QCOMPARE(rig.open(), int(cComm::Opened));
    QSignalSpy onComm(&rig.comm, &cComm::OnComm);
    rig.pollAt(0, "reply");
    rig.comm.CloseComm();
    QVERIFY(!rig.comm.PortOpen());
    QVERIFY(!rig.lib.open.contains(3));
    // The timer has to outlive the port while a burst is pending, otherwise nobody would notice
    // the idle gap and "reply" would never be announced.
    QVERIFY(rig.timer.isActive());

    rig.lib.present.clear(); // whatever is read now would be a fault of the channel
    rig.pollAt(50, "stray");
    rig.pollAt(100);
    QCOMPARE(onComm.size(), 0);
    // The gap still counts from "reply" at 0. Had "stray" at 50 been taken as reception, the burst
    // would be open until after 150.
    rig.pollAt(101);
    rig.pollAt(500);
    QCOMPARE(onComm.size(), 1);
    QCOMPARE(rig.comm.GetData(), QByteArray("reply"));
    QCOMPARE(rig.comm.DataLen(), 0);

    rig.comm.CloseComm(); // closing again is harmless
    QVERIFY(!rig.comm.PortOpen());
}

void TstCCommReceive::readFailure_data()
{
    QTest::addColumn<int>("readResult");
    QTest::addColumn<bool>("lost");
    QTest::newRow("port lost") << int(sio::PortLost) << true;
    QTest::newRow("i/o error") << int(sio::IoError) << false;
    QTest::newRow("bad port") << int(sio::BadPort) << false;
}

void TstCCommReceive::readFailure()
{
    QFETCH(int, readResult);
    QFETCH(bool, lost);

    Rig rig;
    QCOMPARE(rig.open(3), int(cComm::Opened));
    QSignalSpy onComm(&rig.comm, &cComm::OnComm);
    QSignalSpy portLost(&rig.comm, &cComm::PortLost);
    rig.pollAt(0, "part");
    rig.lib.readResult = readResult;
    // Forgets the calls made so far, so that the count of sio_close below covers only what the
    // failure caused.
    rig.lib.calls.clear();
    rig.pollAt(50);
    rig.pollAt(100);
    rig.pollAt(150);

    // Three polls follow the failure, yet a lost port is told and closed once. The other two
    // errors leave the port open and give no signal.
    QCOMPARE(portLost.size(), lost ? 1 : 0);
    QCOMPARE(rig.comm.PortOpen(), !lost);
    QCOMPARE(rig.lib.open.contains(3), !lost);
    QCOMPARE(rig.lib.callsOf("sio_close").size(), lost ? 1 : 0);
    if (lost) QCOMPARE(portLost.at(0).at(0).toInt(), 3);
    // What had arrived before still makes its burst.
    QCOMPARE(onComm.size(), 1);
    QCOMPARE(rig.comm.GetData(), QByteArray("part"));

    if (lost) {
        // The device is back: the port opens again.
        rig.lib.readResult = sio::Ok;
        QCOMPARE(rig.open(3), int(cComm::Opened));
        rig.pollAt(200, "again");
        rig.pollAt(301);
        QCOMPARE(rig.comm.GetData(), QByteArray("again"));
        QCOMPARE(portLost.size(), 1);
    }
}

QTEST_GUILESS_MAIN(TstCCommReceive)
#include "tst_ccommreceive.moc"
