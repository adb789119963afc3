/*
 * Drives a cComm channel against a fake serial library that logs calls and returns the results a
 * test has set. A Rig joins the fake, a tick, a timer and the channel. OpenComm is checked for its
 * order of calls, for what it does when one of them fails, and for how baud, stop and parity
 * choices become the library's codes. The channel keeps those choices between attempts, which
 * several tests rely on. The rest covers the write time-outs, which depend on the line rate, and
 * the scan for ports.
 */
#include "ccommrig.h"

#include <QSignalSpy>
#include <QTest>

// The channel's contract with the serial library: opening with the line settings, the mode word,
// write time-outs and the port list.
class TstCComm : public QObject
{
    Q_OBJECT
private slots:
    void openAppliesLineSettings();
    void openResult_data();
    void openResult();
    void unknownRateOpensNothing_data();
    void unknownRateOpensNothing();
    void openWhileOpenChangesNothing();
    void lineModeWord_data();
    void lineModeWord();
    void choicesOutsideTheListsKeepEarlierOnes();
    void standingWriteTimeout_data();
    void standingWriteTimeout();
    void frameWriteTimeout_data();
    void frameWriteTimeout();
    void portList_data();
    void portList();
};

void TstCComm::openAppliesLineSettings()
{
    Rig rig;
    // The timer is started with another interval first, so that the next call visibly has to stop
    // it and set the poll interval.
    rig.timer.start(1000);
    rig.comm.InitObject(&rig.timer);
    QVERIFY(!rig.timer.isActive());
    QCOMPARE(rig.timer.interval(), cComm::PollIntervalMs);

    QCOMPARE(rig.open(3, 9600, 0, 0), int(cComm::Opened));
    // 8 data bits, no flow control, DTR and RTS on; then the standing write time-out, and the
    // library holds no more than the channel's buffer takes.
    const QStringList expected{
        "sio_open(3)",  "sio_ioctl(3,12,3)",           "sio_flowctrl(3,0)",        "sio_DTR(3,1)",
        "sio_RTS(3,1)", "sio_SetWriteTimeouts(3,100)", "sio_SetReadQueue(3,20480)"};
    // Comparing the whole log fixes the order and also fails on any extra call. In the ioctl
    // entry, 12 is the code for 9600 and 3 the mode word for 8 data bits, 1 stop bit and no
    // parity.
    QCOMPARE(rig.lib.calls, expected);
    QVERIFY(rig.comm.PortOpen());
    QCOMPARE(rig.comm.PortNumber(), 3);
    // Polling begins only with a successful open; InitObject leaves the timer stopped.
    QVERIFY(rig.timer.isActive());
}

void TstCComm::openResult_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("ioctl");
    QTest::addColumn<int>("flow");
    QTest::addColumn<int>("dtr");
    QTest::addColumn<int>("rts");
    QTest::addColumn<int>("result");

    const int ok = sio::Ok;
    QTest::newRow("all applied") << true << ok << ok << ok << ok << 0;
    QTest::newRow("no such port") << false << ok << ok << ok << ok << 1;
    QTest::newRow("line codes refused") << true << int(sio::BadParam) << ok << ok << ok << 1;
    QTest::newRow("flow control refused") << true << ok << int(sio::IoError) << ok << ok << 1;
    // DTR and RTS may be missing on a device, so Unsupported still opens the port. Any other error
    // from these two calls, such as IoError, BadParam or PortLost in the rows below, makes the
    // open fail with 1.
    QTest::newRow("no DTR line") << true << ok << ok << int(sio::Unsupported) << ok << 0;
    QTest::newRow("no RTS line") << true << ok << ok << ok << int(sio::Unsupported) << 0;
    QTest::newRow("no modem lines") << true << ok << ok << int(sio::Unsupported) << int(sio::Unsupported)
                                    << 0;
    QTest::newRow("DTR fails") << true << ok << ok << int(sio::IoError) << ok << 1;
    QTest::newRow("DTR refused") << true << ok << ok << int(sio::BadParam) << ok << 1;
    QTest::newRow("RTS fails") << true << ok << ok << ok << int(sio::IoError) << 1;
    QTest::newRow("port vanished meanwhile") << true << ok << ok << int(sio::PortLost) << ok << 1;
}

void TstCComm::openResult()
{
    QFETCH(bool, present);
    QFETCH(int, ioctl);
    QFETCH(int, flow);
    QFETCH(int, dtr);
    QFETCH(int, rts);
    QFETCH(int, result);

    Rig rig;
    if (!present) rig.lib.present.remove(3);
    rig.lib.ioctlResult = ioctl;
    rig.lib.flowResult = flow;
    rig.lib.dtrResult = dtr;
    rig.lib.rtsResult = rts;
    rig.timer.start(); // still on after an earlier CloseComm

    QCOMPARE(rig.open(3), result);
    const bool opened = result == cComm::Opened;
    QCOMPARE(rig.comm.PortOpen(), opened);
    QCOMPARE(rig.lib.open.contains(3), opened);
    QCOMPARE(rig.timer.isActive(), opened);
    // A failed open ends by closing the port, even when sio_open itself was what failed. Otherwise
    // a port opened before a later step went wrong would stay taken.
    if (!opened) QCOMPARE(rig.lib.calls.last(), QStringLiteral("sio_close(3)"));
}

void TstCComm::unknownRateOpensNothing_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("43000") << 43000;
    QTest::newRow("56000") << 56000;
    QTest::newRow("0") << 0;
}

void TstCComm::unknownRateOpensNothing()
{
    QFETCH(int, baud);
    Rig rig;
    // The rate is checked before the library is touched, so there is nothing to close afterwards.
    QCOMPARE(rig.open(4, baud, 1, 2), int(cComm::BadBaud));
    QVERIFY(rig.lib.calls.isEmpty());
    QVERIFY(!rig.comm.PortOpen());
    // The choices stay as given until the next attempt.
    QCOMPARE(rig.comm.PortNumber(), 4);
    // -1 marks a rate that is not in the table.
    QCOMPARE(rig.comm.BaudCode(), -1);
    // Stop choice 1 is code 4 and parity choice 2 is code 24 (0x18). These are bits of the mode
    // word, not list positions.
    QCOMPARE(rig.comm.StopBitsCode(), 4);
    QCOMPARE(rig.comm.ParityCode(), 24);

    // Choosing a rate of the table then opens.
    QCOMPARE(rig.open(4, 9600, 1, 2), int(cComm::Opened));
    QCOMPARE(rig.lib.lastBaudCode, 12);
}

void TstCComm::openWhileOpenChangesNothing()
{
    Rig rig;
    QCOMPARE(rig.open(3, 9600, 0, 0), int(cComm::Opened));
    // Clears the log of the first open, so that an empty log below proves the refused ones made no
    // calls.
    rig.lib.calls.clear();

    QCOMPARE(rig.open(4, 19200, 1, 2), int(cComm::AlreadyOpen));
    // 43000 is an unknown rate too, but the open port is noticed first. If the rate were looked at
    // earlier, the result would be BadBaud and the stored code could be lost.
    QCOMPARE(rig.open(3, 43000, 1, 1), int(cComm::AlreadyOpen));
    QVERIFY(rig.lib.calls.isEmpty());
    QCOMPARE(rig.comm.PortNumber(), 3);
    QCOMPARE(rig.comm.BaudCode(), 12);
    QCOMPARE(rig.comm.StopBitsCode(), 0);
    QCOMPARE(rig.comm.ParityCode(), 0);
    QVERIFY(rig.comm.PortOpen());
    QVERIFY(rig.timer.isActive());
}

void TstCComm::lineModeWord_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("baudCode");
    QTest::addColumn<int>("mode");

    // mode = parity | 8 data bits (3) | stop bits
    QTest::newRow("300 1 None") << 300 << 0 << 0 << 5 << 0x03;
    // Odd parity is 0x08, so 0x08 | 0x03 = 0x0B. Even is 0x18, which gives 0x1B in the next row.
    QTest::newRow("600 1 Odd") << 600 << 0 << 1 << 6 << 0x0B;
    QTest::newRow("1200 1 Even") << 1200 << 0 << 2 << 7 << 0x1B;
    // A second stop bit adds 0x04, giving 0x07 without parity. The baud codes have gaps, 7 for
    // 1200 but 9 for 2400, so they cannot be had by counting rates.
    QTest::newRow("2400 2 None") << 2400 << 1 << 0 << 9 << 0x07;
    QTest::newRow("4800 2 Odd") << 4800 << 1 << 1 << 10 << 0x0F;
    QTest::newRow("9600 2 Even") << 9600 << 1 << 2 << 12 << 0x1F;
    QTest::newRow("38400 1 None") << 38400 << 0 << 0 << 14 << 0x03;
    QTest::newRow("57600 1 Odd") << 57600 << 0 << 1 << 15 << 0x0B;
    QTest::newRow("115200 2 Even") << 115200 << 1 << 2 << 16 << 0x1F;
}

void TstCComm::lineModeWord()
{
    QFETCH(int, baud);
    QFETCH(int, stop);
    QFETCH(int, parity);
    QFETCH(int, baudCode);
    QFETCH(int, mode);

    Rig rig;
    QCOMPARE(rig.open(2, baud, stop, parity), int(cComm::Opened));
    QCOMPARE(rig.lib.lastBaudCode, baudCode);
    QCOMPARE(rig.lib.lastMode, mode);
}

void TstCComm::choicesOutsideTheListsKeepEarlierOnes()
{
    Rig rig;
    QCOMPARE(rig.open(3, 9600, 1, 2), int(cComm::Opened));
    // The port must be closed between the attempts, or the next one would return AlreadyOpen and
    // leave the mode unchanged for the wrong reason.
    rig.comm.CloseComm();
    // Stop choices are 0 and 1, parity choices 0 to 2. Here both lie just above the list, so the
    // earlier pair stays and the mode is again 0x18 | 0x03 | 0x04 = 0x1F. The -1 pair does the
    // same from below.
    QCOMPARE(rig.open(3, 9600, 2, 3), int(cComm::Opened));
    QCOMPARE(rig.lib.lastMode, 0x1F);
    rig.comm.CloseComm();
    QCOMPARE(rig.open(3, 9600, -1, -1), int(cComm::Opened));
    QCOMPARE(rig.lib.lastMode, 0x1F);
    rig.comm.CloseComm();
    // Valid choices still take effect after the ignored ones: one stop bit and odd parity give
    // 0x0B.
    QCOMPARE(rig.open(3, 9600, 0, 1), int(cComm::Opened));
    QCOMPARE(rig.lib.lastMode, 0x0B);
}

void TstCComm::standingWriteTimeout_data()
{
    QTest::addColumn<long>("baud");
    QTest::addColumn<quint32>("timeout");
    QTest::newRow("115200") << 115200L << 100u;
    QTest::newRow("9600") << 9600L << 100u;
    QTest::newRow("300") << 300L << 100u;
    QTest::newRow("50, slowest of the table") << 50L << 100u;
    // The rows fit 3000 divided by the rate with a floor of 100: 3000 / 20 = 150, while 3000 / 50
    // = 60 is raised to 100.
    QTest::newRow("20, slower than the table") << 20L << 150u;
    // A rate of 0 must not be divided by, and an error code is no rate at all. Both fall back to
    // the floor.
    QTest::newRow("rate unknown") << 0L << 100u;
    QTest::newRow("rate query fails") << long(sio::IoError) << 100u;
}

void TstCComm::standingWriteTimeout()
{
    QFETCH(long, baud);
    QFETCH(quint32, timeout);
    Rig rig;
    // Has to be set before the open, as that is when the standing time-out is worked out.
    rig.lib.baud = baud;
    QCOMPARE(rig.open(), int(cComm::Opened));
    QCOMPARE(rig.lib.writeTimeout, timeout);
}

void TstCComm::frameWriteTimeout_data()
{
    QTest::addColumn<long>("baud");
    QTest::addColumn<quint32>("timeout");
    QTest::newRow("115200") << 115200L << 512u;
    QTest::newRow("9600") << 9600L << 512u;
    QTest::newRow("1200") << 1200L << 512u;
    // The rows fit 512000 divided by the rate, rounded, with a floor of 512: 600 gives 853, 300
    // gives 1707, and 1200 would give 427 and is raised.
    QTest::newRow("600") << 600L << 853u;
    QTest::newRow("300") << 300L << 1707u;
    QTest::newRow("rate unknown") << 0L << 512u;
}

void TstCComm::frameWriteTimeout()
{
    QFETCH(long, baud);
    QFETCH(quint32, timeout);
    Rig rig;
    rig.lib.baud = baud;
    QCOMPARE(rig.open(), int(cComm::Opened));
    rig.lib.writeTimeout = 4321; // whatever stood before must come back
    // The spy must be connected before SendData, since the signal is expected by the time that
    // call returns and no event loop runs here.
    QSignalSpy sent(&rig.comm, &cComm::OnSend);

    const QByteArray frame = QByteArray::fromHex("010300280001 0402");
    rig.comm.SendData(frame);
    QCOMPARE(rig.lib.written, frame);
    // The fake notes the time-out in force at each write. A list of one entry also proves that the
    // frame went out in a single write.
    QCOMPARE(rig.lib.timeoutsAtWrite, QList<std::uint32_t>{timeout});
    // The longer time-out holds for this frame only.
    QCOMPARE(rig.lib.writeTimeout, 4321u);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(0).toByteArray(), frame);
}

void TstCComm::portList_data()
{
    QTest::addColumn<QList<int>>("present");
    QTest::newRow("none") << QList<int>{};
    QTest::newRow("1, 3 and 4") << QList<int>{1, 3, 4};
    // The two ends of the scan, where an index that is off by one would show.
    QTest::newRow("first and last") << QList<int>{1, 100};
}

void TstCComm::portList()
{
    QFETCH(QList<int>, present);
    Rig rig;
    rig.lib.present = QSet<int>(present.cbegin(), present.cend());
    std::array<int, 100> list;
    // Filled with a value that is not a valid result, so entries the scan leaves untouched show
    // up: those after the ports found must be set to 0.
    list.fill(77);

    // The return value is the number of ports found, which stand at the front of the list in
    // ascending order.
    QCOMPARE(rig.comm.GetComPortList(list), int(present.size()));
    for (int i = 0; i < 100; ++i)
        QCOMPARE(list[i], i < present.size() ? present.at(i) : 0);
    QVERIFY(rig.lib.open.isEmpty()); // every probe is closed again
}

// QTimer needs the event dispatcher that comes with a QCoreApplication, and without it the checks
// for an active timer could not hold. No window system is needed.
QTEST_GUILESS_MAIN(TstCComm)
#include "tst_ccomm.moc"
