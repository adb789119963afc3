#pragma once
#include "serial/pcomm.h"
#include "serial/tick.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>

// A serial library with ports that exist only in the test: which numbers open, what each routine
// answers, what was written, and what the next reads return. Every call is recorded as text,
// e.g. "sio_ioctl(3,12,27)", so a test can check what reached the library and in which order.
class FakePComm : public PComm
{
public:
    QSet<int> present;  // port numbers that open
    QSet<int> denied;   // port numbers whose device this user may not open
    QSet<int> open;     // currently open
    QByteArray written; // every byte written, all ports
    QByteArray toRead;  // handed out by the next reads of an open port
    QStringList calls;  // every call in order, leaving out the reads that find nothing to hand out

    // What the routines answer for an open port.
    int ioctlResult = sio::Ok;
    int flowResult = sio::Ok;
    int dtrResult = sio::Ok;
    int rtsResult = sio::Ok;
    int readResult = sio::Ok; // when negative, every read of an open port returns it
    long baud = 9600;         // what sio_getbaud reports
    // RS-485 direction control: what was asked per port, and what the driver says to it.
    QMap<int, std::optional<Rs485Mode>> rs485Asked;
    Rs485Result rs485Answer = Rs485Result::NotAsked;

    int lastBaudCode = -1;
    int lastMode = -1;
    std::uint32_t writeTimeout = 500;     // the port's current write time-out
    QList<std::uint32_t> timeoutsAtWrite; // the write time-out in force at each sio_write

    int sio_open(int port) override
    {
        calls << QStringLiteral("sio_open(%1)").arg(port);
        if (denied.contains(port)) return sio::NoAccess;
        if (!present.contains(port) || open.contains(port)) return sio::OpenFail;
        open.insert(port);
        return sio::Ok;
    }
    int sio_close(int port) override
    {
        calls << QStringLiteral("sio_close(%1)").arg(port);
        return open.remove(port) ? sio::Ok : sio::BadPort;
    }
    int sio_ioctl(int port, int baudCode, int mode) override
    {
        calls << QStringLiteral("sio_ioctl(%1,%2,%3)").arg(port).arg(baudCode).arg(mode);
        lastBaudCode = baudCode;
        lastMode = mode;
        return open.contains(port) ? ioctlResult : sio::BadPort;
    }
    int sio_flowctrl(int port, int mode) override
    {
        calls << QStringLiteral("sio_flowctrl(%1,%2)").arg(port).arg(mode);
        return open.contains(port) ? flowResult : sio::BadPort;
    }
    int sio_DTR(int port, int mode) override
    {
        calls << QStringLiteral("sio_DTR(%1,%2)").arg(port).arg(mode);
        return open.contains(port) ? dtrResult : sio::BadPort;
    }
    int sio_RTS(int port, int mode) override
    {
        calls << QStringLiteral("sio_RTS(%1,%2)").arg(port).arg(mode);
        return open.contains(port) ? rtsResult : sio::BadPort;
    }
    int sio_read(int port, char *buf, int len) override
    {
        if (!open.contains(port)) {
            calls << QStringLiteral("sio_read(%1,%2)").arg(port).arg(len);
            return sio::BadPort;
        }
        if (readResult < 0) {
            calls << QStringLiteral("sio_read(%1,%2)").arg(port).arg(len);
            return readResult;
        }
        if (toRead.isEmpty()) return 0;
        calls << QStringLiteral("sio_read(%1,%2)").arg(port).arg(len);
        const int n = std::min(len, static_cast<int>(toRead.size()));
        std::memcpy(buf, toRead.constData(), static_cast<size_t>(n));
        toRead.remove(0, n);
        return n;
    }
    int sio_write(int port, const char *buf, int len) override
    {
        calls << QStringLiteral("sio_write(%1,%2)").arg(port).arg(len);
        if (!open.contains(port)) return sio::BadPort;
        timeoutsAtWrite << writeTimeout;
        written.append(buf, len);
        return len;
    }
    long sio_getbaud(int port) override { return open.contains(port) ? baud : sio::BadPort; }
    int sio_SetWriteTimeouts(int port, std::uint32_t ms) override
    {
        calls << QStringLiteral("sio_SetWriteTimeouts(%1,%2)").arg(port).arg(ms);
        if (!open.contains(port)) return sio::BadPort;
        writeTimeout = ms;
        return sio::Ok;
    }
    int sio_GetWriteTimeouts(int port, std::uint32_t &ms) override
    {
        if (!open.contains(port)) return sio::BadPort;
        ms = writeTimeout;
        return sio::Ok;
    }

    void sio_setRs485(int port, std::optional<Rs485Mode> mode) override { rs485Asked[port] = mode; }
    Rs485Result sio_rs485(int port) override
    {
        return rs485Asked.value(port) ? rs485Answer : Rs485Result::NotAsked;
    }
    int sio_SetReadQueue(int port, int bytes) override
    {
        calls << QStringLiteral("sio_SetReadQueue(%1,%2)").arg(port).arg(bytes);
        return open.contains(port) ? sio::Ok : sio::BadPort;
    }

    // The recorded calls whose text starts with `prefix`, e.g. "sio_close".
    QStringList callsOf(const QString &prefix) const
    {
        QStringList out;
        for (const QString &c : calls)
            if (c.startsWith(prefix)) out << c;
        return out;
    }
};

// A tick the test moves by hand.
class FakeTick : public TickSource
{
public:
    std::uint32_t now = 0;
    std::uint32_t GetTickCount() override { return now; }
};
