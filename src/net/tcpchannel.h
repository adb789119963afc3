#pragma once
#include "channel/channel.h"
#include "net/netaddress.h"
#include "rtu/linetiming.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

// The line to a module behind a gateway: Modbus TCP (whole MBAP frames, cut by their length) or
// RTU over TCP (the RTU bytes of a transparent serial server, ended by the serial line's silence).
//
// Opening connects without blocking. Once it has been open, a dropped connection (the gateway
// rebooted, the cable pulled) does not close the channel: dropped() is told once, writes fail
// meanwhile, and the next write connects again (reconnected() when it is up); after a connect
// that failed, not before the back-off.
// lost() only when the first connect fails.
class TcpChannel : public Channel
{
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = NetAddress::ConnectTimeoutMs;
    static constexpr int BackoffMs = NetAddress::BackoffMs;
    // RTU over TCP: the serial server sends what its line carried in segments of its own, and
    // the network and a loaded host may hold one back for some ms, however fast the line. A
    // quiet shorter than this is no frame's end, or one reply would be taken for two.
    static constexpr int NetworkSilenceFloorMs = 10;

    explicit TcpChannel(const NetAddress &address, QObject *parent = nullptr);
    ~TcpChannel() override;

    // RTU over TCP: the serial server's line behind it, which times its frames. Modbus TCP: the
    // gateway's line, which times its relay.
    void setLine(const LineTiming::Line &line) { m_line = line; }
    const LineTiming::Line &line() const { return m_line; }
    const NetAddress &address() const { return m_address; }
    // Connected now (not just opened by the user).
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // A connect under way (the first one, or again after a drop).
    bool connecting() const;
    // After a drop: connects again now, unless the back-off since the last try has not passed;
    // true when a connect is under way.
    bool connectAgain();

    Adu adu() const override;
    Framing framing() const override;
    bool open() override;
    void close() override;
    State state() const override { return m_state; }
    bool write(const QByteArray &bytes) override;
    int carryMs(int bytes) const override;
    // RTU over TCP: the quiet after the last byte that ends a frame, in ms.
    int frameEndMs() const;
    qint64 now() const override { return m_clock.nsecsElapsed() / 1000; }
    QString name() const override { return m_address.text(); }
    QString error() const override { return m_error; }

signals:
    // The connection went while the channel was open; it connects again at a later write.
    void dropped(const QString &reason);
    void reconnected();

private:
    void connectNow();
    void abortWith(const QString &reason);
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onReadyRead();
    // The connection is gone or cannot be made: tells it by lost() or dropped(), once.
    void fail(const QString &reason);
    QString reasonOf(QAbstractSocket::SocketError error) const;

    NetAddress m_address;
    LineTiming::Line m_line;
    QTcpSocket m_socket;
    QTimer m_connectTimer;
    QTimer m_silence; // RTU over TCP: the serial line's quiet after the last byte
    QElapsedTimer m_clock;
    State m_state = State::Closed;
    bool m_everConnected = false; // since open(): a failure is then a drop, not a failed open
    bool m_dropTold = false;
    bool m_aborting = false;
    qint64 m_nextTry = 0;
    QByteArray m_rx; // Modbus TCP: a frame still coming in
    QString m_error;
};
