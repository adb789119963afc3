#pragma once
#include "pcomm.h"
#include "tick.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <cstring>

// A serial library with ports that exist only in the test: which numbers open, what was
// written, and what the next reads return.
class FakePComm : public PComm
{
public:
    QSet<int> present;       // port numbers that open
    QSet<int> open;          // currently open
    QByteArray written;      // every byte written, all ports
    QByteArray toRead;       // handed out by the next reads
    int ioctlResult = sio::Ok;
    int lastBaudCode = -1;
    int lastMode = -1;

    int sio_open(int port) override
    {
        if (!present.contains(port)) return sio::OpenFail;
        open.insert(port);
        return sio::Ok;
    }
    int sio_close(int port) override
    {
        open.remove(port);
        return sio::Ok;
    }
    int sio_ioctl(int, int baud, int mode) override
    {
        lastBaudCode = baud;
        lastMode = mode;
        return ioctlResult;
    }
    int sio_flowctrl(int, int) override { return sio::Ok; }
    int sio_DTR(int, int) override { return sio::Ok; }
    int sio_RTS(int, int) override { return sio::Ok; }
    int sio_read(int port, char *buf, int len) override
    {
        if (!open.contains(port) || toRead.isEmpty()) return 0;
        const int n = std::min(len, static_cast<int>(toRead.size()));
        std::memcpy(buf, toRead.constData(), static_cast<size_t>(n));
        toRead.remove(0, n);
        return n;
    }
    int sio_write(int port, const char *buf, int len) override
    {
        if (!open.contains(port)) return sio::BadPort;
        written.append(buf, len);
        return len;
    }
    long sio_getbaud(int) override { return 9600; }
    int sio_SetWriteTimeouts(int, std::uint32_t ms) override
    {
        m_timeout = ms;
        return sio::Ok;
    }
    int sio_GetWriteTimeouts(int, std::uint32_t &ms) override
    {
        ms = m_timeout;
        return sio::Ok;
    }

private:
    std::uint32_t m_timeout = 100;
};

// A tick the test moves by hand.
class FakeTick : public TickSource
{
public:
    std::uint32_t now = 0;
    std::uint32_t GetTickCount() override { return now; }
};
