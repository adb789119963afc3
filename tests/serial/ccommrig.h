#pragma once
#include "fakepcomm.h"
#include "serial/ccomm.h"

#include <QTest>
#include <QTimer>

// One channel on a fake library. The poll runs only when the test calls pollAt(), at the tick
// it gives, so idle gaps are exact; the timer itself never fires, as no event loop runs.
struct Rig
{
    FakePComm lib;
    FakeTick tick;
    QTimer timer;
    cComm comm{lib, tick};

    Rig()
    {
        lib.present = {1, 2, 3, 4};
        comm.InitObject(&timer);
    }
    int open(int port = 3, int baud = 9600, int stop = 0, int parity = 0)
    {
        return comm.OpenComm(port, baud, stop, parity);
    }
    void pollAt(std::uint32_t at, const QByteArray &arriving = {})
    {
        tick.now = at;
        lib.toRead += arriving;
        // QTimer::timeout is a private signal; emitting it through the meta-object runs the
        // channel's poll exactly as a timer tick would.
        QVERIFY(QMetaObject::invokeMethod(&timer, "timeout"));
    }
};
