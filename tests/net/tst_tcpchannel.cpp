#include "net/tcpchannel.h"
#include "rtu/codec.h"
#include "rtu/mbap.h"
#include "simprocess.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

QByteArray H(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

NetAddress loopback(NetAddress::Form form, quint16 port)
{
    return NetAddress{form, QStringLiteral("127.0.0.1"), port};
}

// What the channel delivered, joined.
QByteArray joined(const QSignalSpy &spy)
{
    QByteArray all;
    for (const QList<QVariant> &args : spy)
        all += args.at(0).toByteArray();
    return all;
}

} // namespace

// The network lines against the simulated module and a hand-made peer on loopback.
class TstTcpChannel : public QObject
{
    Q_OBJECT
private slots:
    void modbusTcpDeliversWholeFrames();
    void rtuOverTcpDeliversBytesAndTheirEnd();
    void rtuFrameEndHasANetworkFloor_data();
    void rtuFrameEndHasANetworkFloor();
    void refusedConnectNamesTheAddress();
    void dropIsToldOnceAndTheNextWriteReconnects();
    void unframeableReplyStartsAFreshConnection();
    void closeTellsNothing();
};

void TstTcpChannel::modbusTcpDeliversWholeFrames()
{
    SimProcess sim;
    // The reply comes in two pieces: the channel hands it over whole, once.
    QVERIFY2(sim.start({"--set", "00DC=3", "--fault", "split:200"}, SimProcess::Reach::Tcp),
             qPrintable(sim.error()));
    TcpChannel ch(loopback(NetAddress::Form::ModbusTcp, sim.port()));
    QCOMPARE(ch.adu(), Channel::Adu::Mbap);
    QCOMPARE(ch.framing(), Channel::Framing::Frames);
    QSignalSpy opened(&ch, &Channel::opened), arrived(&ch, &Channel::bytesArrived), lost(&ch, &Channel::lost);
    QVERIFY(ch.open());
    QCOMPARE(ch.state(), Channel::State::Opening);
    QVERIFY(opened.wait(5000));
    QVERIFY(ch.isOpen());
    QVERIFY(ch.write(Mbap::Frame(7, 1, H("03 00DC 0001"))));
    QVERIFY(ch.write(Mbap::Frame(8, 1, H("03 001E 0001"))));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 2, 5000);
    QCOMPARE(arrived.at(0).at(0).toByteArray().toHex(' '), H("0007 0000 0005 01 03 02 0003").toHex(' '));
    QCOMPARE(arrived.at(1).at(0).toByteArray().toHex(' '), H("0008 0000 0005 01 03 02 0001").toHex(' '));
    QCOMPARE(lost.size(), 0);
    QCOMPARE(ch.name(), QStringLiteral("tcp://127.0.0.1:%1").arg(sim.port()));
}

void TstTcpChannel::rtuOverTcpDeliversBytesAndTheirEnd()
{
    SimProcess sim;
    QVERIFY2(sim.start({"--set", "00DC=4", "--baud", "19200"}, SimProcess::Reach::RtuTcp),
             qPrintable(sim.error()));
    TcpChannel ch(loopback(NetAddress::Form::RtuOverTcp, sim.port()));
    ch.setLine({19200, false, 1});
    QCOMPARE(ch.adu(), Channel::Adu::Rtu);
    QCOMPARE(ch.framing(), Channel::Framing::Stream);
    QSignalSpy opened(&ch, &Channel::opened), arrived(&ch, &Channel::bytesArrived),
        ended(&ch, &Channel::frameEnded);
    QVERIFY(ch.open());
    QVERIFY(opened.wait(5000));
    QVERIFY(ch.write(WithCRC(H("01 03 00DC 0001"))));
    // However the reply is cut on its way (a loaded host may hold a piece back longer than any
    // floor), all of it arrives and an end is told after its last byte, no sooner than the quiet.
    const QByteArray reply = WithCRC(H("01 03 02 0004"));
    QTRY_COMPARE_WITH_TIMEOUT(joined(arrived).toHex(' '), reply.toHex(' '), 5000);
    const qint64 lastByteAt = arrived.last().at(1).toLongLong();
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty() && ended.last().at(0).toLongLong() >= lastByteAt, 5000);
    const qint64 quietUs = ended.last().at(0).toLongLong() - lastByteAt;
    QVERIFY2(quietUs >= (ch.frameEndMs() - 1) * 1000, qPrintable(QString::number(quietUs)));
    // The serial server's line paces the reply: 7 characters at 19200 baud and the silence.
    QVERIFY(ch.carryMs(7) >= 5);
}

void TstTcpChannel::rtuFrameEndHasANetworkFloor_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("endMs");
    // 3.5 characters of 11 bits; at 9600 baud and faster no more than the network floor.
    QTest::newRow("115200: the floor") << 115200 << TcpChannel::NetworkSilenceFloorMs;
    QTest::newRow("9600: the floor") << 9600 << TcpChannel::NetworkSilenceFloorMs;
    QTest::newRow("1200: the line's silence") << 1200 << 33;
    QTest::newRow("300: the line's silence") << 300 << 129;
}

void TstTcpChannel::rtuFrameEndHasANetworkFloor()
{
    QFETCH(int, baud);
    QFETCH(int, endMs);
    TcpChannel ch(loopback(NetAddress::Form::RtuOverTcp, 1));
    ch.setLine({baud, true, 1});
    QCOMPARE(ch.frameEndMs(), endMs);
}

void TstTcpChannel::refusedConnectNamesTheAddress()
{
    // A port nobody listens on any more.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    TcpChannel ch(loopback(NetAddress::Form::ModbusTcp, port));
    QSignalSpy lost(&ch, &Channel::lost), opened(&ch, &Channel::opened);
    QVERIFY(ch.open());
    QVERIFY(lost.wait(5000));
    const QString why = lost.at(0).at(0).toString();
    QVERIFY2(why.contains(QStringLiteral("tcp://127.0.0.1:%1").arg(port)) &&
                 why.contains(QStringLiteral("拒绝")),
             qPrintable(why));
    QCOMPARE(ch.error(), why);
    QCOMPARE(ch.state(), Channel::State::Closed);
    QCOMPARE(opened.size(), 0);
    QVERIFY(!ch.write(H("00")));
}

void TstTcpChannel::dropIsToldOnceAndTheNextWriteReconnects()
{
    SimProcess sim;
    QVERIFY2(sim.start({"--set", "00DC=5"}, SimProcess::Reach::Tcp), qPrintable(sim.error()));
    TcpChannel ch(loopback(NetAddress::Form::ModbusTcp, sim.port()));
    QSignalSpy opened(&ch, &Channel::opened), dropped(&ch, &TcpChannel::dropped),
        reconnected(&ch, &TcpChannel::reconnected), lost(&ch, &Channel::lost),
        arrived(&ch, &Channel::bytesArrived);
    QVERIFY(ch.open());
    QVERIFY(opened.wait(5000));
    // Answered: the module has taken the connection, so the drop reaches it.
    QVERIFY(ch.write(Mbap::Frame(9, 1, H("03 00DC 0001"))));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 5000);
    arrived.clear();
    QVERIFY(sim.command("drop"));
    QVERIFY(dropped.wait(5000));
    QVERIFY2(dropped.at(0).at(0).toString().contains(ch.name()), qPrintable(dropped.at(0).at(0).toString()));
    // Still open for the user; nothing goes out until it is connected again, and the drop is
    // not told again for the writes that fail meanwhile.
    QVERIFY(ch.isOpen());
    QVERIFY(!ch.write(Mbap::Frame(1, 1, H("03 00DC 0001"))));
    QVERIFY(!ch.write(Mbap::Frame(2, 1, H("03 00DC 0001"))));
    // The next write connects again (a failed try would wait out the back-off first).
    const auto poke = [&] {
        if (!ch.connected()) QVERIFY(!ch.write(Mbap::Frame(3, 1, H("03 00DC 0001"))));
    };
    QTRY_VERIFY_WITH_TIMEOUT((poke(), reconnected.size() == 1), TcpChannel::BackoffMs + 5000);
    QVERIFY(ch.write(Mbap::Frame(4, 1, H("03 00DC 0001"))));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 5000);
    QCOMPARE(arrived.at(0).at(0).toByteArray(), H("0004 0000 0005 01 03 02 0005"));
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(lost.size(), 0);
    QCOMPARE(opened.size(), 1);
}

void TstTcpChannel::unframeableReplyStartsAFreshConnection()
{
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    TcpChannel ch(loopback(NetAddress::Form::ModbusTcp, peer.serverPort()));
    QSignalSpy opened(&ch, &Channel::opened), dropped(&ch, &TcpChannel::dropped),
        arrived(&ch, &Channel::bytesArrived);
    QVERIFY(ch.open());
    QVERIFY(peer.waitForNewConnection(5000));
    QTcpSocket *s = peer.nextPendingConnection();
    QVERIFY(opened.wait(5000) || opened.size() == 1);
    s->write(H("0001 0000 0001 01"));
    s->flush();
    QVERIFY(dropped.wait(5000));
    QVERIFY2(dropped.at(0).at(0).toString().contains(QStringLiteral("格式")),
             qPrintable(dropped.at(0).at(0).toString()));
    QCOMPARE(arrived.size(), 0);
}

void TstTcpChannel::closeTellsNothing()
{
    SimProcess sim;
    QVERIFY2(sim.start({}, SimProcess::Reach::Tcp), qPrintable(sim.error()));
    TcpChannel ch(loopback(NetAddress::Form::ModbusTcp, sim.port()));
    QSignalSpy opened(&ch, &Channel::opened), dropped(&ch, &TcpChannel::dropped), lost(&ch, &Channel::lost);
    QVERIFY(ch.open());
    QVERIFY(opened.wait(5000));
    ch.close();
    QCOMPARE(ch.state(), Channel::State::Closed);
    QVERIFY(!ch.write(H("00")));
    // It opens again as new.
    QVERIFY(ch.open());
    QVERIFY(opened.wait(5000));
    QCOMPARE(dropped.size() + lost.size(), 0);
}

QTEST_GUILESS_MAIN(TstTcpChannel)
#include "tst_tcpchannel.moc"
