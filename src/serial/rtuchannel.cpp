#include "serial/rtuchannel.h"

#include "rtu/linetiming.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 GrainUs = 10;       // a little for the clock's grain
constexpr qint64 SafetyUs = 100'000; // a loaded PC or a USB adapter's latency, on top of the line time

} // namespace

RtuChannel::RtuChannel(SerialDevice &device, const LineClock &clock, QObject *parent)
    : Channel(parent), m_device(device), m_clock(clock)
{
    for (QTimer *t : {&m_sendTimer, &m_endTimer}) {
        t->setParent(this);
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_sendTimer, &QTimer::timeout, this, &RtuChannel::trySend);
    connect(&m_endTimer, &QTimer::timeout, this, [this] {
        const qint64 quietFor = now() - m_lastByteUs;
        const qint64 silence = qint64(std::ceil(silenceUs())) + GrainUs;
        if (quietFor < silence) {
            arm(m_endTimer, silence - quietFor, false);
            return;
        }
        emit frameEnded(m_lastByteUs);
    });
    connect(&m_device, &SerialDevice::readyRead, this, &RtuChannel::onReadyRead);
    connect(&m_device, &SerialDevice::lost, this, [this](const QString &reason) {
        m_sendTimer.stop();
        m_endTimer.stop();
        m_pending.clear();
        emit lost(reason);
    });
}

RtuChannel::~RtuChannel()
{
    m_sendTimer.stop();
    m_endTimer.stop();
}

double RtuChannel::silenceUs() const
{
    return LineTiming::SilenceUs({m_line.baud, m_line.parity != 'N', double(m_line.stopBits)});
}

double RtuChannel::frameUs(int bytes) const
{
    return LineTiming::FrameUs({m_line.baud, m_line.parity != 'N', double(m_line.stopBits)}, bytes);
}

bool RtuChannel::open()
{
    close();
    if (!m_device.open(m_line)) return false;
    // An answer to whoever used the line before may still be on its way: the first request waits
    // for the line's silence like any other.
    m_lastByteUs = now();
    emit opened();
    return true;
}

void RtuChannel::close()
{
    m_sendTimer.stop();
    m_endTimer.stop();
    m_pending.clear();
    if (m_device.isOpen()) m_device.close();
}

bool RtuChannel::write(const QByteArray &bytes)
{
    if (!m_device.isOpen() || bytes.isEmpty()) return false;
    m_pending = bytes;
    m_sendBy = now() + qint64(frameUs(LineTiming::LongestFrame)) + SafetyUs;
    trySend();
    return true;
}

void RtuChannel::trySend()
{
    if (m_pending.isEmpty() || !m_device.isOpen()) return;
    const qint64 t = now();
    const qint64 due = m_lastByteUs + qint64(std::ceil(silenceUs())) + GrainUs;
    if (t < due && t < m_sendBy) {
        const qint64 wait = due - t;
        // What a timer cannot keep, the clock waits in place.
        if (wait < 1000 && m_clock.waitUs(wait)) {
            m_sendTimer.stop();
        } else {
            arm(m_sendTimer, wait, true);
            return;
        }
    }
    const QByteArray bytes = std::exchange(m_pending, {});
    const qint64 at = now();
    if (!m_device.write(bytes)) return; // lost() told it
    // The request is on the line until its last byte has gone out.
    m_lastByteUs = std::max(m_lastByteUs, at + qint64(frameUs(int(bytes.size()))));
    emit written(bytes, at);
}

void RtuChannel::onReadyRead()
{
    const QByteArray bytes = m_device.read();
    if (bytes.isEmpty()) return;
    const qint64 at = now();
    m_lastByteUs = std::max(m_lastByteUs, at);
    emit bytesArrived(bytes, at);
    arm(m_endTimer, qint64(std::ceil(silenceUs())) + GrainUs, false);
    if (!m_pending.isEmpty()) trySend();
}

int RtuChannel::carryMs(int bytes) const
{
    return int(std::ceil((frameUs(bytes) + silenceUs()) / 1000.0));
}

void RtuChannel::arm(QTimer &timer, qint64 us, bool floorOnly)
{
    // A sender arms for the whole milliseconds and waits the rest in place; the frame's end may
    // come up to a millisecond late.
    const qint64 ms = floorOnly ? std::max<qint64>(us / 1000, us < 1000 ? 1 : 0) : (us + 999) / 1000;
    timer.start(int(std::max<qint64>(ms, 0)));
}
