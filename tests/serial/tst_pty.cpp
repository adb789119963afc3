#include "ptypeer.h"
#include "serial/ccomm.h"
#include "serial/qtpcomm.h"
#include "serial/tick.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include <termios.h>

namespace {

constexpr int Port = 5;

PortMap mapTo(const QString &path)
{
    PortMap map;
    map.setOverride(Port, path);
    return map;
}

// The channel on the real library, its port COM5 mapped to a pseudo-terminal whose far end the
// test holds.
struct Line
{
    PtyPeer peer;
    QtPComm lib{mapTo(peer.slavePath())};
    SystemTick tick;
    QTimer timer;
    cComm comm{lib, tick};

    Line() { comm.InitObject(&timer); }
};

} // namespace

// The channel over QSerialPort on a pseudo-terminal, end to end.
class TstPty : public QObject
{
    Q_OBJECT
private slots:
    void modemLinesAreUnsupported();
    void lineSettings_data();
    void lineSettings();
    void frameReachesThePeer();
    void peerBytesEndAsBursts();
    void peerVanishing();
    void replugFollowsTheAdapterByItsLink();
};

void TstPty::modemLinesAreUnsupported()
{
    PtyPeer peer;
    QVERIFY(peer.isValid());
    {
        QSerialPort sp(peer.slavePath());
        QVERIFY2(sp.open(QIODevice::ReadWrite), qPrintable(sp.errorString()));
        QVERIFY(!sp.setDataTerminalReady(true));
        QCOMPARE(sp.error(), QSerialPort::UnsupportedOperationError);
        sp.clearError();
        QVERIFY(!sp.setRequestToSend(true));
        QCOMPARE(sp.error(), QSerialPort::UnsupportedOperationError);
    }
    QtPComm lib(mapTo(peer.slavePath()));
    QCOMPARE(lib.sio_open(Port), sio::Ok);
    QCOMPARE(lib.sio_DTR(Port, 1), sio::Unsupported);
    QCOMPARE(lib.sio_RTS(Port, 1), sio::Unsupported);
    QCOMPARE(lib.sio_close(Port), sio::Ok);
}

void TstPty::lineSettings_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("parity");
    QTest::addColumn<uint>("speed");

    // The port panel's rates that the baud table has, with every stop-bit and parity choice.
    const std::pair<int, speed_t> rates[] = {
        {300, B300},   {600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},
        {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    const char *const parityNames[] = {"None", "Odd", "Even"};
    for (const auto &[baud, speed] : rates)
        for (int stop = 0; stop <= 1; ++stop)
            for (int parity = 0; parity <= 2; ++parity)
                QTest::addRow("%d %d %s", baud, stop + 1, parityNames[parity])
                    << baud << stop << parity << uint(speed);
}

void TstPty::lineSettings()
{
    QFETCH(int, baud);
    QFETCH(int, stop);
    QFETCH(int, parity);
    QFETCH(uint, speed);

    Line line;
    QVERIFY(line.peer.isValid());
    QCOMPARE(line.comm.OpenComm(Port, baud, stop, parity), int(cComm::Opened));
    QCOMPARE(line.lib.sio_getbaud(Port), long(baud));

    termios tio{};
    QVERIFY(line.peer.slaveTermios(tio));
    QCOMPARE(uint(cfgetospeed(&tio)), speed);
    QCOMPARE(uint(cfgetispeed(&tio)), speed);
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE((tio.c_cflag & CSTOPB) != 0, stop == 1);
    // Linux keeps no parity bit on a pseudo-terminal (PARENB is always clear), only its sense.
    QCOMPARE((tio.c_cflag & PARODD) != 0, parity == 1);
    QCOMPARE(tio.c_cflag & CRTSCTS, tcflag_t(0));
    QCOMPARE(tio.c_iflag & (IXON | IXOFF), tcflag_t(0));
}

void TstPty::frameReachesThePeer()
{
    Line line;
    QVERIFY(line.peer.isValid());
    QCOMPARE(line.comm.OpenComm(Port, 9600, 0, 0), int(cComm::Opened));
    const QByteArray frame = QByteArray::fromHex("0103002800010402");
    line.comm.SendData(frame);
    QCOMPARE(line.peer.read(int(frame.size()), 5000), frame);

    QByteArray big(600, Qt::Uninitialized); // more than one poll's read, every byte value
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i % 256);
    line.comm.SendData(big);
    QCOMPARE(line.peer.read(int(big.size()), 5000), big);
}

void TstPty::peerBytesEndAsBursts()
{
    Line line;
    QVERIFY(line.peer.isValid());
    QCOMPARE(line.comm.OpenComm(Port, 9600, 0, 0), int(cComm::Opened));
    QSignalSpy onComm(&line.comm, &cComm::OnComm);

    const QByteArray first = QByteArray::fromHex("0103020005 7847");
    QElapsedTimer sinceWrite;
    sinceWrite.start();
    QVERIFY(line.peer.write(first));
    QVERIFY(onComm.wait(5000));
    const qint64 latency = sinceWrite.elapsed();
    QCOMPARE(onComm.size(), 1);
    QCOMPARE(line.comm.GetData(), first);
    // The reply ends only after the line has been quiet for more than the idle gap.
    QVERIFY2(latency >= line.comm.IdleGapMs(), qPrintable(QString::number(latency)));
    qDebug("reply ended %lld ms after the peer wrote it", latency);

    QByteArray second(1500, '\x55'); // two polls' worth
    QVERIFY(line.peer.write(second));
    QVERIFY(onComm.wait(5000));
    QCOMPARE(onComm.size(), 2);
    QCOMPARE(line.comm.GetData(), second);
}

void TstPty::peerVanishing()
{
    Line line;
    QVERIFY(line.peer.isValid());
    QCOMPARE(line.comm.OpenComm(Port, 9600, 0, 0), int(cComm::Opened));
    QSignalSpy lost(&line.comm, &cComm::PortLost);

    line.peer.close();
    QVERIFY(lost.wait(5000));
    QCOMPARE(lost.size(), 1);
    QCOMPARE(lost.at(0).at(0).toInt(), Port);
    QVERIFY(!line.comm.PortOpen());
    char buf[8];
    QCOMPARE(line.lib.sio_read(Port, buf, int(sizeof buf)), sio::BadPort); // released

    // Later polls tell nothing more.
    QSignalSpy ticks(&line.timer, &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 4, 5000);
    QCOMPARE(lost.size(), 1);
}

// The window's port opened at an adapter's device, its by-id link (a fake folder) pointing there.
// Pulled, it comes back as another pseudo-terminal: the next open finds it by the link and says
// where; while it is away the old name, taken by another device, is not opened.
void TstPty::replugFollowsTheAdapterByItsLink()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("usb-KV_Adapter_SN7-if00-port0");
    auto first = std::make_unique<PtyPeer>();
    const QString firstPath = first->slavePath();
    QVERIFY(QFile::link(firstPath, link));
    QtPComm lib(mapTo(firstPath));
    lib.setFinder(DeviceFinder(dir.path(), dir.filePath("sys")));
    QCOMPARE(lib.sio_open(Port), sio::Ok);
    QCOMPARE(lib.sio_close(Port), sio::Ok);
    // Pulled: its link goes, and another device takes the old name.
    QVERIFY(QFile::remove(link));
    first.reset();
    PtyPeer other;
    PtyPeer second;
    if (other.slavePath() != firstPath) QSKIP("the old name was not taken again");
    QCOMPARE(lib.sio_open(Port), sio::OpenFail);
    QVERIFY(QFile::link(second.slavePath(), link));
    QCOMPARE(lib.sio_open(Port), sio::Ok);
    QCOMPARE(lib.sio_device(Port), second.slavePath());
    QVERIFY(lib.sio_write(Port, "\x01", 1) == 1);
    QCOMPARE(second.read(1, 5000), QByteArray("\x01"));
    lib.sio_close(Port);
}

QTEST_GUILESS_MAIN(TstPty)
#include "tst_pty.moc"
