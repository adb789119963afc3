#pragma once
#include "channel/channel.h"
#include "serial/serialdevice.h"

#include <QTimer>

// A serial line with Modbus RTU's timing, for kv7310ctl, benches and whoever else is not the
// window: at least 3.5 characters of silence (1.75 ms above 19200 baud) before every request,
// bytes handed on as they come, and frameEnded once the line has been quiet for that silence.
class RtuChannel : public Channel
{
    Q_OBJECT
public:
    RtuChannel(SerialDevice &device, const LineClock &clock, QObject *parent = nullptr);
    ~RtuChannel() override;

    void setLine(const SerialLine &line) { m_line = line; }
    const SerialLine &line() const { return m_line; }

    Adu adu() const override { return Adu::Rtu; }
    Framing framing() const override { return Framing::Stream; }
    bool open() override;
    void close() override;
    State state() const override { return m_device.isOpen() ? State::Open : State::Closed; }
    // The request goes once the line has been quiet long enough; a line that never falls quiet
    // gets it after the longest frame and a safety margin, rather than never.
    bool write(const QByteArray &bytes) override;
    int carryMs(int bytes) const override;
    qint64 now() const override { return m_clock.nowUs(); }
    QString name() const override { return m_line.device; }
    QString error() const override { return m_device.error(); }

    // The silence before a request and after a frame, in microseconds, at the line's settings.
    double silenceUs() const;
    double frameUs(int bytes) const;

private:
    void onReadyRead();
    void trySend();
    // Arms `timer` for `us` from now, to the millisecond that is not early.
    static void arm(QTimer &timer, qint64 us, bool floorOnly);

    SerialDevice &m_device;
    const LineClock &m_clock;
    SerialLine m_line;
    QTimer m_sendTimer;
    QTimer m_endTimer;
    QByteArray m_pending; // the request waiting for the line's silence
    qint64 m_sendBy = 0;  // when it goes even on a line that never falls quiet
    qint64 m_lastByteUs = 0;
};
