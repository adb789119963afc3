#pragma once
#include "channel/channel.h"
#include "serial/serialdevice.h"
#include "virtualclock.h"

#include <QList>
#include <QTimer>

// A line in virtual time for the master: what it writes is kept with the time; bytes arrive when
// a test says; frameEnded follows `quietMs` without bytes (the polled line's burst end, a
// stream's silence). Every byte takes `msPerByte` on the line.
class FakeChannel final : public Channel
{
    Q_OBJECT
public:
    struct Write
    {
        qint64 atMs;
        QByteArray bytes;
    };
    QList<Write> writes;
    int discarded = 0;
    // Open, but taking no bytes: a connection that dropped and waits for its next try.
    bool refuseWrites = false;

    FakeChannel(Framing framing, int quietMs, int msPerByte = 1, Adu adu = Adu::Rtu)
        : m_framing(framing), m_adu(adu), m_quietMs(quietMs), m_msPerByte(msPerByte)
    {
        m_quiet.setSingleShot(true);
        connect(&m_quiet, &QTimer::timeout, this, [this] { emit frameEnded(now()); });
    }

    // `bytes` arrive `ms` from now.
    void arrive(qint64 ms, const QByteArray &bytes)
    {
        QTimer::singleShot(ms, this, [this, bytes] {
            emit bytesArrived(bytes, now());
            if (m_framing != Framing::Frames) m_quiet.start(m_quietMs);
        });
    }

    Adu adu() const override { return m_adu; }
    Framing framing() const override { return m_framing; }
    bool open() override
    {
        m_open = true;
        emit opened();
        return true;
    }
    void close() override { m_open = false; }
    State state() const override { return m_open ? State::Open : State::Closed; }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open || refuseWrites) return false;
        writes.append({VirtualClock::instance()->now(), bytes});
        emit written(bytes, now());
        return true;
    }
    void discard() override { ++discarded; }
    int carryMs(int bytes) const override { return bytes * m_msPerByte + m_quietMs; }
    qint64 now() const override { return VirtualClock::instance()->now() * 1000; }
    QString name() const override { return QStringLiteral("fake"); }
    QString error() const override { return {}; }

private:
    Framing m_framing;
    Adu m_adu;
    int m_quietMs;
    int m_msPerByte;
    bool m_open = true;
    QTimer m_quiet;
};

// A serial port in virtual time under a Modbus-timed channel: writes kept with their time, bytes
// arriving when a test says.
class FakeSerialDevice final : public SerialDevice
{
    Q_OBJECT
public:
    QList<FakeChannel::Write> writes;
    bool openFails = false;

    void arrive(qint64 ms, const QByteArray &bytes)
    {
        QTimer::singleShot(ms, this, [this, bytes] {
            if (!m_open) return;
            m_in += bytes;
            emit readyRead();
        });
    }
    // The adapter pulled.
    void pull()
    {
        m_open = false;
        emit lost(QStringLiteral("通信错误: Input/output error"));
    }

    bool open(const SerialLine &) override { return m_open = !openFails; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open) return false;
        writes.append({VirtualClock::instance()->now(), bytes});
        return true;
    }
    QByteArray read() override { return std::exchange(m_in, {}); }
    QString error() const override
    {
        return m_open ? QString() : QStringLiteral("通信错误: Input/output error");
    }

private:
    bool m_open = false;
    QByteArray m_in;
};

// The virtual clock for a Modbus-timed channel: waits under a millisecond go to its timers.
class VirtualLineClock final : public LineClock
{
public:
    qint64 nowUs() const override { return VirtualClock::instance()->now() * 1000; }
    bool waitUs(qint64) const override { return false; }
};
