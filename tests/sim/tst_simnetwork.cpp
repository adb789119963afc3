/*
 * Runs the simulator as a process of its own and talks to it with plain TCP sockets, comparing
 * replies byte by byte. Each test starts a SimProcess with its options and reach, connects one or
 * more Clients to its port and sends frames written out in hex. Where the wire cannot show an
 * effect, such as a write that gets no answer, the test asks the simulator's console through
 * SimProcess::command(). The reads block up to a deadline, so a missing answer shows as too few
 * bytes and does not hang the test.
 */
#include "rtu/codec.h"
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

namespace {

// Spaces in the text group the fields for the reader and are dropped. A Modbus TCP frame is
// written as transaction, protocol id, length, unit, function and data; the length counts the
// bytes from the unit on.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Long enough for any answer to have started; used only where none may come.
constexpr int QuietMs = 400;

// A client of the simulated module on loopback.
struct Client
{
    QTcpSocket socket;
    bool connect(quint16 port)
    {
        // This blocks until connected, so a test can write at once without running an event loop.
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket.waitForConnected(5000);
    }
    // Reads until `count` bytes have come or `ms` have passed.
    QByteArray read(int count, int ms = 5000)
    {
        QByteArray got;
        const QDeadlineTimer deadline(ms);
        while (got.size() < count && !deadline.hasExpired()) {
            if (!socket.bytesAvailable())
                socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            got += socket.read(count - got.size());
        }
        return got;
    }
    QByteArray ask(const QByteArray &request, int replyBytes, int ms = 5000)
    {
        socket.write(request);
        // Hands the bytes to the system now; otherwise they could sit in Qt's buffer until the
        // next wait.
        socket.flush();
        return read(replyBytes, ms);
    }
};

} // namespace

// The simulated module behind a gateway, as a Modbus TCP master or a terminal server's client
// meets it over loopback.
class TstSimNetwork : public QObject
{
    Q_OBJECT
private slots:
    void modbusTcpAnswers_data();
    void modbusTcpAnswers();
    void gatewayFaultsAnswerForTheMissingModule_data();
    void gatewayFaultsAnswerForTheMissingModule();
    void broadcastOverTcpIsCarriedOutUnanswered();
    void requestsInPiecesAndBackToBackAnsweredInOrder();
    void severalClientsAtOnce();
    void splitFaultSendsTheReplyInTwoPieces();
    void brokenHeaders_data();
    void brokenHeaders();
    void dropCutsEveryConnectionAndNewOnesWork();
    void rtuOverTcpIsPacedAtTheBaudRate();
    void rtuOverTcpNewConnectionTakesOver();
    void badListenAddressesAreRefused_data();
    void badListenAddressesAreRefused();
};

void TstSimNetwork::modbusTcpAnswers_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // empty: none may come
    // 00DC (sensor_type) preset to 3 below.
    QTest::newRow("read of its station")
        << hex("1234 0000 0006 01 03 00DC 0001") << hex("1234 0000 0005 01 03 02 0003");
    QTest::newRow("read of unit 0: answered by the module, under its own station")
        << hex("0001 0000 0006 00 03 00DC 0001") << hex("0001 0000 0005 01 03 02 0003");
    QTest::newRow("another unit: nobody answers") << hex("0002 0000 0006 05 03 00DC 0001") << QByteArray();
    // An exception sets the top bit of the function code, 07 becoming 87, and carries one code
    // byte, so the length is 3.
    QTest::newRow("unknown function: exception 01")
        << hex("0003 0000 0006 01 07 0000 0001") << hex("0003 0000 0003 01 87 01");
    QTest::newRow("unmapped register: exception 02")
        << hex("0004 0000 0006 01 03 0010 0001") << hex("0004 0000 0003 01 83 02");
    QTest::newRow("write of one: its copy")
        << hex("0005 0000 0006 01 06 02F8 0007") << hex("0005 0000 0006 01 06 02F8 0007");
    // Length 000B is 11: unit, function, address (2), count (2), byte count 04 and four bytes of
    // data.
    QTest::newRow("write of several: address and count")
        << hex("0006 0000 000B 01 10 02F8 0002 04 0001 0002") << hex("0006 0000 0006 01 10 02F8 0002");
}

void TstSimNetwork::modbusTcpAnswers()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--set"), QStringLiteral("00DC=3")}, SimProcess::Reach::Tcp),
             qPrintable(sim.error()));
    Client c;
    QVERIFY(c.connect(sim.port()));
    if (reply.isEmpty()) {
        // Asking for one byte is enough, as any byte at all would break the silence expected here.
        QCOMPARE(c.ask(request, 1, QuietMs), QByteArray());
        // The connection still serves the next request.
        QCOMPARE(c.ask(hex("0009 0000 0006 01 03 00DC 0001"), 11), hex("0009 0000 0005 01 03 02 0003"));
    } else {
        // Both sides are turned to spaced hex so that a mismatch is printed legibly.
        QCOMPARE(c.ask(request, int(reply.size())).toHex(' '), reply.toHex(' '));
    }
}

void TstSimNetwork::gatewayFaultsAnswerForTheMissingModule_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("0A, own station") << "gateway:0A" << hex("0101 0000 0006 01 03 0028 0008")
                                     << hex("0101 0000 0003 01 83 0A");
    // Unit 09 is not the module's station, yet it gets an answer too: the exception comes from the
    // gateway, under the unit that was asked for.
    QTest::newRow("0B, any unit") << "gateway:0B" << hex("0102 0000 0006 09 04 0000 0004")
                                  << hex("0102 0000 0003 09 84 0B");
    // The fault code is written in lower case here, and is taken like 0B.
    QTest::newRow("0B, a write is not carried out")
        << "gateway:0b" << hex("0103 0000 0006 01 06 02F8 0009") << hex("0103 0000 0003 01 86 0B");
}

void TstSimNetwork::gatewayFaultsAnswerForTheMissingModule()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--fault"), fault}, SimProcess::Reach::Tcp), qPrintable(sim.error()));
    Client c;
    QVERIFY(c.connect(sim.port()));
    QCOMPARE(c.ask(request, int(reply.size())).toHex(' '), reply.toHex(' '));
    // In the row that writes 9, a value of 0 shows that the gateway kept the request from the
    // module. The other rows do not touch 02F8.
    QVERIFY(sim.command(QStringLiteral("get 02F8")));
    QCOMPARE(sim.lastLines(), QStringList{QStringLiteral("02F8=0")});
    // Once the module is back, it answers itself.
    QVERIFY(sim.command(QStringLiteral("fault none")));
    // This goes over the same connection, so ending the fault needs no reconnect.
    QCOMPARE(c.ask(hex("0104 0000 0006 01 03 02F8 0001"), 11), hex("0104 0000 0005 01 03 02 0000"));
}

void TstSimNetwork::broadcastOverTcpIsCarriedOutUnanswered()
{
    SimProcess sim;
    QVERIFY2(sim.start({}, SimProcess::Reach::Tcp), qPrintable(sim.error()));
    Client c;
    QVERIFY(c.connect(sim.port()));
    // A write to unit 0 gets no answer, unlike the read of unit 0 in modbusTcpAnswers_data(). The
    // quiet wait also leaves time for the write to be carried out before the console is asked.
    QCOMPARE(c.ask(hex("0200 0000 0006 00 06 02F8 0011"), 1, QuietMs), QByteArray());
    QVERIFY(sim.command(QStringLiteral("get 02F8")));
    // The console prints decimal: 0011 in the request is 17.
    QCOMPARE(sim.lastLines(), QStringList{QStringLiteral("02F8=17")});
}

void TstSimNetwork::requestsInPiecesAndBackToBackAnsweredInOrder()
{
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--set"), QStringLiteral("00DC=2"), QStringLiteral("--fault"),
                        QStringLiteral("late:50")},
                       SimProcess::Reach::Tcp),
             qPrintable(sim.error()));
    Client c;
    QVERIFY(c.connect(sim.port()));
    // Different registers and transaction numbers, so that swapped or merged answers show. 001E,
    // the station, reads 1 without being set.
    const QByteArray two = hex("0011 0000 0006 01 03 00DC 0001") + hex("0012 0000 0006 01 03 001E 0001");
    // The first in two pieces, the second right behind it in the same write.
    c.socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Five bytes end in the middle of the length field, so the receiver cannot yet know how long
    // the frame is. Low delay keeps the socket from holding back the second piece until the first
    // is acknowledged.
    c.socket.write(two.left(5));
    c.socket.flush();
    // 22 is two replies of 11 bytes. The write carries the last 7 bytes of the first request and
    // all 12 of the second.
    QCOMPARE(c.ask(two.mid(5), 22).toHex(' '),
             (hex("0011 0000 0005 01 03 02 0002") + hex("0012 0000 0005 01 03 02 0001")).toHex(' '));
}

void TstSimNetwork::severalClientsAtOnce()
{
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--set"), QStringLiteral("00DC=4")}, SimProcess::Reach::Tcp),
             qPrintable(sim.error()));
    Client a, b;
    QVERIFY(a.connect(sim.port()));
    QVERIFY(b.connect(sim.port()));
    a.socket.write(hex("00A1 0000 0006 01 03 00DC 0001"));
    b.socket.write(hex("00B1 0000 0006 01 03 00DC 0001"));
    a.socket.flush();
    b.socket.flush();
    // Read in the opposite order to the requests: each reply waits in its own socket, and the
    // transaction number shows that it went to the client that asked.
    QCOMPARE(b.read(11), hex("00B1 0000 0005 01 03 02 0004"));
    QCOMPARE(a.read(11), hex("00A1 0000 0005 01 03 02 0004"));
}

void TstSimNetwork::splitFaultSendsTheReplyInTwoPieces()
{
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--fault"), QStringLiteral("split:300")}, SimProcess::Reach::Tcp),
             qPrintable(sim.error()));
    Client c;
    QVERIFY(c.connect(sim.port()));
    c.socket.write(hex("0021 0000 0006 01 03 0028 0008"));
    c.socket.flush();
    // 250 ms is shorter than the 300 of the split, so this read has to end with the first piece
    // alone. The whole reply is 25 bytes: 7 of header, function, byte count and 16 of data.
    const QByteArray first = c.read(25, 250);
    QVERIFY2(!first.isEmpty() && first.size() < 25, qPrintable(QString::number(first.size())));
    const QByteArray whole = first + c.read(25 - int(first.size()));
    QCOMPARE(whole.size(), 25);
    // 0013 is 19: unit, function, byte count and 16 bytes. The channel values behind it are not
    // compared, as the module runs without --freeze.
    QCOMPARE(whole.left(9), hex("0021 0000 0013 01 03 10"));
}

void TstSimNetwork::brokenHeaders_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("connectionStays");
    // The length is right, so the end of the frame is known and the stream can go on behind it.
    QTest::newRow("protocol id 1: dropped") << hex("0031 0001 0006 01 03 00DC 0001") << true;
    // A length has to cover at least the unit and the function, which makes 2. With an impossible
    // length the start of the next frame is unknown, so the connection is closed.
    QTest::newRow("length 1: cannot be framed") << hex("0032 0000 0001 01") << false;
    // 012C is 300, beyond the 254 that a unit and the largest Modbus request take. Just two of
    // those bytes are sent, so the close has to follow from the header and not from waiting for
    // the rest.
    QTest::newRow("length 300: longer than any request") << hex("0033 0000 012C 01 03") << false;
}

void TstSimNetwork::brokenHeaders()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, connectionStays);
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--set"), QStringLiteral("00DC=1")}, SimProcess::Reach::Tcp),
             qPrintable(sim.error()));
    Client c;
    QVERIFY(c.connect(sim.port()));
    c.socket.write(request);
    c.socket.flush();
    if (connectionStays) {
        QCOMPARE(c.read(1, QuietMs), QByteArray());
        QCOMPARE(c.ask(hex("0034 0000 0006 01 03 00DC 0001"), 11), hex("0034 0000 0005 01 03 02 0001"));
    } else {
        // QTRY runs the event loop while it waits, which lets the socket notice the close.
        QTRY_COMPARE_WITH_TIMEOUT(c.socket.state(), QAbstractSocket::UnconnectedState, 5000);
    }
}

void TstSimNetwork::dropCutsEveryConnectionAndNewOnesWork()
{
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--set"), QStringLiteral("00DC=5")}, SimProcess::Reach::Tcp),
             qPrintable(sim.error()));
    Client a, b;
    QVERIFY(a.connect(sim.port()));
    QVERIFY(b.connect(sim.port()));
    // Client b stays idle, so the drop below is seen both by a connection that has been used and
    // by one that has not.
    QCOMPARE(a.ask(hex("0041 0000 0006 01 03 00DC 0001"), 11), hex("0041 0000 0005 01 03 02 0005"));
    QVERIFY(sim.command(QStringLiteral("drop")));
    QTRY_COMPARE_WITH_TIMEOUT(a.socket.state(), QAbstractSocket::UnconnectedState, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(b.socket.state(), QAbstractSocket::UnconnectedState, 5000);
    Client c;
    QVERIFY(c.connect(sim.port()));
    // The preset 5 is still there: dropping connections leaves the registers alone.
    QCOMPARE(c.ask(hex("0042 0000 0006 01 03 00DC 0001"), 11), hex("0042 0000 0005 01 03 02 0005"));
}

void TstSimNetwork::rtuOverTcpIsPacedAtTheBaudRate()
{
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--baud"), QStringLiteral("2400")}, SimProcess::Reach::RtuTcp),
             qPrintable(sim.error()));
    Client c;
    QVERIFY(c.connect(sim.port()));
    // Timed from before the request: this process may be late to see the first byte, never early.
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    c.socket.write(WithCRC(hex("01 03 0028 0008")));
    c.socket.flush();
    // 21 bytes: station, function, byte count, 16 of data and 2 of CRC.
    const QByteArray got = c.read(21);
    const qint64 ms = sinceRequest.elapsed();
    QCOMPARE(got.size(), 21);
    QVERIFY(CheckCRC(got, int(got.size())));
    QCOMPARE(got.left(3), hex("01 03 10"));
    // The last byte 20 characters of 10 bits at 2400 baud after the first: 83 ms; a line cannot be
    // faster.
    QVERIFY2(ms >= 70, qPrintable(QString::number(ms)));
}

void TstSimNetwork::rtuOverTcpNewConnectionTakesOver()
{
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--set"), QStringLiteral("00DC=6"), QStringLiteral("--no-pace")},
                       SimProcess::Reach::RtuTcp),
             qPrintable(sim.error()));
    const QByteArray request = WithCRC(hex("01 03 00DC 0001"));
    const QByteArray reply = WithCRC(hex("01 03 02 0006"));
    Client old;
    QVERIFY(old.connect(sim.port()));
    QCOMPARE(old.ask(request, 7), reply);
    Client fresh;
    QVERIFY(fresh.connect(sim.port()));
    // Over Modbus TCP several clients are served side by side, see severalClientsAtOnce(). RTU
    // frames carry no transaction number, so here the newcomer replaces the old client.
    QTRY_COMPARE_WITH_TIMEOUT(old.socket.state(), QAbstractSocket::UnconnectedState, 5000);
    QCOMPARE(fresh.ask(request, 7), reply);
}

void TstSimNetwork::badListenAddressesAreRefused_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("address");
    QTest::newRow("no port") << "--tcp"
                             << "127.0.0.1:";
    QTest::newRow("port too large") << "--tcp"
                                    << "70000";
    // Without brackets nothing tells whether 502 is a port or the last group of the address.
    QTest::newRow("v6 without brackets") << "--rtu-tcp"
                                         << "::1:502";
    QTest::newRow("unclosed bracket") << "--tcp"
                                      << "[::1:502";
}

void TstSimNetwork::badListenAddressesAreRefused()
{
    QFETCH(QString, option);
    QFETCH(QString, address);
    QProcess p;
    // Started with a bare QProcess, because here the program is expected to end by itself and not
    // to come up.
    p.start(SimProcess::program(), {option, address});
    // A program that accepted the address would go on serving and fail here on the timeout.
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(p.readAllStandardError().contains(address.toUtf8()), "the message names the address");
}

// Sockets, processes and the QTRY waits need a QCoreApplication, but no GUI.
QTEST_GUILESS_MAIN(TstSimNetwork)
#include "tst_simnetwork.moc"
