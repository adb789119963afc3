#include "net/tcpchannel.h"

#include "rtu/mbap.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcTcp, "kv.net.tcp", QtWarningMsg)

TcpChannel::TcpChannel(const NetAddress &address, QObject *parent) : Channel(parent), m_address(address)
{
    m_clock.start();
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setTimerType(Qt::PreciseTimer);
    m_silence.setSingleShot(true);
    m_silence.setTimerType(Qt::PreciseTimer);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { abortWith(tr("连接超时")); });
    connect(&m_silence, &QTimer::timeout, this, [this] { emit frameEnded(now()); });
    connect(&m_socket, &QTcpSocket::connected, this, &TcpChannel::onConnected);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TcpChannel::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpChannel::onError);
    connect(&m_socket, &QTcpSocket::readyRead, this, &TcpChannel::onReadyRead);
}

TcpChannel::~TcpChannel()
{
    // No signals from a channel half destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

Channel::Adu TcpChannel::adu() const
{
    return m_address.form == NetAddress::Form::ModbusTcp ? Adu::Mbap : Adu::Rtu;
}

Channel::Framing TcpChannel::framing() const
{
    return m_address.form == NetAddress::Form::ModbusTcp ? Framing::Frames : Framing::Stream;
}

bool TcpChannel::open()
{
    if (m_state != State::Closed) return true;
    m_error.clear();
    m_everConnected = false;
    m_dropTold = false;
    m_nextTry = 0;
    m_state = State::Opening;
    connectNow();
    return true;
}

void TcpChannel::abortWith(const QString &reason)
{
    // Our own abort is no close by the far end.
    m_aborting = true;
    m_socket.abort();
    m_aborting = false;
    fail(reason);
}

void TcpChannel::connectNow()
{
    m_rx.clear();
    m_socket.connectToHost(m_address.host, m_address.port);
    m_connectTimer.start(ConnectTimeoutMs);
}

void TcpChannel::close()
{
    m_connectTimer.stop();
    m_silence.stop();
    m_state = State::Closed; // what the abort raises is not told
    m_socket.abort();
    m_rx.clear();
}

void TcpChannel::onConnected()
{
    m_connectTimer.stop();
    // Requests are small and must go at once, not wait to fill a segment.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_error.clear();
    const bool again = m_everConnected;
    m_everConnected = true;
    m_dropTold = false;
    if (again) {
        qCDebug(lcTcp) << "reconnected" << name();
        emit reconnected();
        return;
    }
    m_state = State::Open;
    emit opened();
}

void TcpChannel::onDisconnected()
{
    if (m_state == State::Closed || m_aborting) return;
    fail(tr("对方关闭了连接"));
}

void TcpChannel::onError(QAbstractSocket::SocketError error)
{
    if (m_state == State::Closed || m_aborting) return;
    // A close by the far end also comes as disconnected(), which tells it.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    m_connectTimer.stop();
    fail(reasonOf(error));
}

QString TcpChannel::reasonOf(QAbstractSocket::SocketError error) const
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return tr("连接被拒绝");
    case QAbstractSocket::HostNotFoundError:
        return tr("找不到主机");
    case QAbstractSocket::NetworkError:
        return tr("网络不可达");
    case QAbstractSocket::SocketTimeoutError:
        return tr("连接超时");
    case QAbstractSocket::RemoteHostClosedError:
        return tr("对方关闭了连接");
    default:
        return m_socket.errorString();
    }
}

void TcpChannel::fail(const QString &reason)
{
    m_silence.stop();
    m_rx.clear();
    // The first try after a drop goes at once; a try that failed waits out the back-off.
    const bool drop = m_everConnected && !m_dropTold;
    m_nextTry = drop ? 0 : now() + qint64(BackoffMs) * 1000;
    if (!m_everConnected) {
        // The first connect failed: the port does not open.
        m_state = State::Closed;
        m_error = tr("无法连接 %1: %2").arg(name(), reason);
        qCDebug(lcTcp) << m_error;
        emit lost(m_error);
        return;
    }
    m_error = tr("与 %1 的连接已断开: %2").arg(name(), reason);
    if (m_dropTold) return; // a reconnect that failed again: told already
    m_dropTold = true;
    emit dropped(m_error);
}

bool TcpChannel::connecting() const
{
    const auto s = m_socket.state();
    return s == QAbstractSocket::HostLookupState || s == QAbstractSocket::ConnectingState;
}

bool TcpChannel::connectAgain()
{
    if (m_state != State::Open || connected()) return false;
    if (connecting()) return true;
    if (now() < m_nextTry) return false;
    connectNow();
    return true;
}

bool TcpChannel::write(const QByteArray &bytes)
{
    if (m_state != State::Open) return false;
    if (!connected()) {
        // The connection dropped: the first write after the back-off connects again; this one
        // is not sent (the master counts it unanswered).
        connectAgain();
        return false;
    }
    if (m_address.form == NetAddress::Form::RtuOverTcp) m_silence.stop();
    if (m_socket.write(bytes) != bytes.size()) return false;
    emit written(bytes, now());
    return true;
}

int TcpChannel::carryMs(int bytes) const
{
    // The line behind the gateway or serial server carries the frame at its rate; a serial
    // server's own relay adds little, and the gateway's margin is the master's to add.
    const double us = LineTiming::FrameUs(m_line, bytes) + LineTiming::SilenceUs(m_line);
    return int(std::ceil(us / 1000.0));
}

int TcpChannel::frameEndMs() const
{
    // The serial server forwards what its line carried: the frame has ended once its line has
    // been quiet for 3.5 characters, and no sooner than the network lets a pause be told.
    const int line = int(std::ceil(LineTiming::SilenceUs(m_line) / 1000.0));
    return std::max(line, NetworkSilenceFloorMs);
}

void TcpChannel::onReadyRead()
{
    const QByteArray got = m_socket.readAll();
    if (got.isEmpty() || m_state != State::Open) return;
    const qint64 at = now();
    if (m_address.form == NetAddress::Form::RtuOverTcp) {
        emit bytesArrived(got, at);
        m_silence.start(frameEndMs());
        return;
    }
    m_rx.append(got);
    for (;;) {
        const Mbap::Cut cut = Mbap::CutFrame(m_rx);
        if (cut.kind == Mbap::Cut::Incomplete) return;
        if (cut.kind == Mbap::Cut::Unframeable) {
            // Where its next frame begins cannot be told: a fresh connection starts clean.
            abortWith(tr("应答格式错误"));
            return;
        }
        const QByteArray frame = m_rx.left(cut.size);
        m_rx.remove(0, cut.size);
        emit bytesArrived(frame, at);
        if (m_state != State::Open || !connected()) return;
    }
}
