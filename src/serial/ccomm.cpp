#include "serial/ccomm.h"
#include "rtu/linetiming.h"
#include "serial/global.h"
#include "serial/pcomm.h"
#include "serial/tick.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcChannel, "kv.serial.channel", QtInfoMsg)

// Nearest whole number, an exact half going to the even neighbour (the default rounding mode).
double roundHalfEven(double x)
{
    return std::nearbyint(x);
}

// A bit's duration in milliseconds, at least 1. A library that cannot tell the rate (0 or an
// error) gets the floor, not a division by zero.
double msPerBit(long baud)
{
    const double t = baud > 0 ? 1000.0 / double(baud) : 1.0;
    return t < 1.0 ? 1.0 : t;
}

} // namespace

cComm::cComm(PComm &lib, TickSource &tick, QObject *parent)
    : Channel(parent), m_lib(lib), m_tick(tick), m_recvChunk(RecvChunkSize), m_recvBuffer(RecvBufferSize)
{
    Global::InitSerialTables();
}

cComm::~cComm()
{
    if (m_timer) {
        m_timer->stop();
        disconnect(m_timer, nullptr, this, nullptr);
    }
    CloseComm();
}

void cComm::InitObject(QTimer *oFrmTimer)
{
    if (m_timer) disconnect(m_timer, nullptr, this, nullptr);
    m_timer = oFrmTimer;
    if (!m_timer) return;
    m_timer->stop();
    m_timer->setInterval(PollIntervalMs);
    // The idle gap is measured in whole polls; a coarse timer would stretch it by up to 5 %.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &cComm::oTimer_Timer);
}

int cComm::GetComPortList(std::array<int, 100> &outComPortList)
{
    outComPortList.fill(0);
    int count = 0;
    for (int p = sio::MinPort; p <= sio::MaxPort; ++p) {
        // Probing our own open port would close it under us; it exists, so list it as it is.
        if (m_portOpen && p == m_portNumber) {
            outComPortList[count++] = p;
            continue;
        }
        const int r = m_lib.sio_open(p);
        if (r == sio::Ok || r == sio::NoAccess || r == sio::InUse) outComPortList[count++] = p;
        m_lib.sio_close(p);
    }
    return count;
}

int cComm::OpenComm(int ComPort, int Baudrate, int StopBit, int Parity)
{
    if (m_portOpen) return AlreadyOpen;
    m_portNumber = ComPort;
    m_baudCode = std::int16_t(Global::BaudToCode(Baudrate));
    if (StopBit == 0)
        m_stopBitsCode = 0;
    else if (StopBit == 1)
        m_stopBitsCode = 4;
    if (Parity == 0)
        m_parityCode = 0;
    else if (Parity == 1)
        m_parityCode = 8;
    else if (Parity == 2)
        m_parityCode = 24;
    if (m_baudCode == -1) return BadBaud;
    return openPort();
}

int cComm::openPort()
{
    if (m_portOpen) return AlreadyOpen;
    if (m_timer) m_timer->stop();
    if (const int r = m_lib.sio_open(m_portNumber); r != sio::Ok) {
        m_lib.sio_close(m_portNumber);
        return r == sio::NoAccess ? NoAccess : r == sio::InUse ? InUse : OpenFailed;
    }
    if (!ApplyPortSettings()) {
        m_lib.sio_close(m_portNumber);
        return OpenFailed;
    }
    m_portOpen = true;
    m_error.clear();
    if (m_timer) m_timer->start();
    emit opened();
    return Opened;
}

bool cComm::open()
{
    if (m_baudCode == -1) return false;
    return openPort() == Opened;
}

bool cComm::write(const QByteArray &bytes)
{
    if (!m_portOpen) return false;
    SendData(bytes);
    return true;
}

int cComm::carryMs(int bytes) const
{
    // The serial library knows one or two stop bits; 1.5 is opened as two.
    LineTiming::Line line;
    if (const int baud = Global::CodeToBaud(m_baudCode); baud > 0) line.baud = baud;
    line.parity = m_parityCode != 0;
    line.stopBits = m_stopBitsCode != 0 ? 2 : 1;
    return int(std::ceil(bytes * LineTiming::CharBits(line) * 1000.0 / line.baud)) + m_idleGapMs;
}

qint64 cComm::now() const
{
    return qint64(m_tick.GetTickCount()) * 1000;
}

QString cComm::name() const
{
    return QStringLiteral("COM%1").arg(m_portNumber);
}

bool cComm::ApplyPortSettings()
{
    const int port = m_portNumber;
    if (m_lib.sio_ioctl(port, m_baudCode, m_parityCode | m_dataBitsCode | m_stopBitsCode) != sio::Ok)
        return false;
    const int flow = (m_hwFlow == 1 ? Global::FlowHardware : 0) | (m_swFlow == 1 ? Global::FlowSoftware : 0);
    if (m_lib.sio_flowctrl(port, flow) != sio::Ok) return false;
    // A pseudo-terminal has no modem lines; the line works without them, so that (and only that)
    // counts as applied.
    const auto applied = [](int r) { return r == sio::Ok || r == sio::Unsupported; };
    if (!applied(m_lib.sio_DTR(port, m_dtrOn))) return false;
    if (m_hwFlow == 0 && !applied(m_lib.sio_RTS(port, m_rtsOn))) return false;

    const long baud = m_lib.sio_getbaud(port);
    double t = baud > 0 ? roundHalfEven(1000.0 / double(baud)) : 1.0;
    t = std::max(t, 1.0) * 3.0;
    m_lib.sio_SetWriteTimeouts(port, std::uint32_t(std::max(t, 100.0)));
    // No more than one buffer's worth waits behind the poll, so a flood ends in at most a second of
    // polls; a library that keeps no queue of its own still works.
    m_lib.sio_SetReadQueue(port, RecvBufferSize);
    return true;
}

void cComm::CloseComm()
{
    m_lib.sio_close(m_portNumber);
    m_portOpen = false;
}

void cComm::SendData(const QByteArray &arrData)
{
    const int port = m_portNumber;
    std::uint32_t standing = 0;
    const bool haveStanding = m_lib.sio_GetWriteTimeouts(port, standing) == sio::Ok;
    // Long enough for 256 characters at this rate, twice over.
    const double t = roundHalfEven(msPerBit(m_lib.sio_getbaud(port)) * 256.0 * 2.0);
    m_lib.sio_SetWriteTimeouts(port, std::uint32_t(t));
    const qint64 at = now();
    m_lib.sio_write(port, arrData.constData(), int(arrData.size()));
    if (haveStanding) m_lib.sio_SetWriteTimeouts(port, standing);
    emit OnSend(arrData);
    emit written(arrData, at);
}

QByteArray cComm::GetData()
{
    QByteArray bytes(m_recvBuffer.data(), m_dataLen);
    m_dataLen = 0;
    return bytes;
}

void cComm::oTimer_Timer()
{
    const std::uint32_t tick = m_tick.GetTickCount();
    // A closed port yields nothing; not even asking keeps a port number we no longer own untouched.
    const int n = m_portOpen ? m_lib.sio_read(m_portNumber, m_recvChunk.data(), RecvChunkSize) : 0;
    if (n == sio::PortLost) {
        const int port = m_portNumber;
        qCWarning(lcChannel) << "COM" << port << "vanished; closing it";
        CloseComm();
        m_error = QCoreApplication::translate("Serial", "串口已断开，请检查连接后重新打开");
        emit PortLost(port);
        emit lost(m_error);
    } else if (n > 0) {
        // Never trust a count beyond what we asked for, nor write beyond the buffer: what does
        // not fit before the owner takes the data is dropped.
        const int got = std::min(n, RecvChunkSize);
        const int room = RecvBufferSize - m_dataLen;
        const int kept = std::min(got, room);
        if (kept > 0) std::memcpy(m_recvBuffer.data() + m_dataLen, m_recvChunk.data(), size_t(kept));
        m_dataLen += kept;
        if (kept > 0) emit bytesArrived(QByteArray(m_recvChunk.data(), kept), qint64(tick) * 1000);
        if (kept < got) {
            if (room > 0 || m_dropped == 0) // once as the buffer fills, not at every poll after
                qCWarning(lcChannel) << "receive buffer full;" << got - kept << "bytes dropped";
            m_dropped += got - kept;
        }
        m_idle = false;
        m_lastByteTick = tick;
    }
    if (!m_idle && TickElapsed(m_lastByteTick, tick) > std::uint32_t(m_idleGapMs)) {
        m_idle = true;
        emit OnComm();
        emit frameEnded(qint64(tick) * 1000);
    }
}
