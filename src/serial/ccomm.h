#pragma once
#include "channel/channel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <vector>

class PComm;
class TickSource;

// One serial port, polled every 50 ms; a burst of received bytes ends after more than
// IdleGapMs of quiet, and then OnComm (and frameEnded) is raised once. As a channel it is the
// window's line: bursts, RTU frames, opened with the settings of the last OpenComm.
class cComm : public Channel
{
    Q_OBJECT
public:
    // Result codes of OpenComm.
    // NoAccess: the device is there but the user may not open it (on Linux, not in its group).
    // InUse: another program holds the port (its lock file or an flock on the device).
    enum OpenResult { Opened = 0, OpenFailed = 1, AlreadyOpen = 2, BadBaud = 3, NoAccess = 4, InUse = 5 };
    static constexpr int RecvChunkSize = 1024;
    static constexpr int RecvBufferSize = 20480;
    static constexpr int PollIntervalMs = 50;

    cComm(PComm &lib, TickSource &tick, QObject *parent = nullptr);
    ~cComm() override;

    void InitObject(QTimer *oFrmTimer);
    // Probes ports 1..100; returns how many opened, their numbers ascending in `outComPortList`.
    // A port the user may not open is listed too, so that opening it can say why it fails.
    int GetComPortList(std::array<int, 100> &outComPortList);
    int OpenComm(int ComPort, int Baudrate, int StopBit, int Parity);
    void CloseComm();
    void SendData(const QByteArray &arrData);
    QByteArray GetData();

    bool PortOpen() const { return m_portOpen; }
    int DataLen() const { return m_dataLen; }
    int PortNumber() const { return m_portNumber; }
    int BaudCode() const { return m_baudCode; }
    int ParityCode() const { return m_parityCode; }
    int StopBitsCode() const { return m_stopBitsCode; }
    int IdleGapMs() const { return m_idleGapMs; }
    // Bytes dropped since creation because RecvBuffer was full.
    qint64 DroppedBytes() const { return m_dropped; }

    Adu adu() const override { return Adu::Rtu; }
    Framing framing() const override { return Framing::Burst; }
    bool open() override;
    void close() override { CloseComm(); }
    State state() const override { return m_portOpen ? State::Open : State::Closed; }
    bool write(const QByteArray &bytes) override;
    void discard() override { m_dataLen = 0; }
    // The line's time for `bytes` at the port's settings, and the idle gap that ends a burst.
    int carryMs(int bytes) const override;
    // The tick in microseconds (it wraps after 49 days, as the tick does).
    qint64 now() const override;
    QString name() const override;
    QString error() const override { return m_error; }

signals:
    void OnComm();
    void OnSend(const QByteArray &SendBytes);
    // The open port's device vanished; the port has been closed. Raised once per loss.
    void PortLost(int port);

private:
    void oTimer_Timer();
    bool ApplyPortSettings();
    int openPort();

    PComm &m_lib;
    TickSource &m_tick;
    QPointer<QTimer> m_timer;

    bool m_portOpen = false;
    int m_portNumber = 1;
    std::int16_t m_baudCode = 12;
    std::int16_t m_parityCode = 0;
    std::int16_t m_dataBitsCode = 3;
    std::int16_t m_stopBitsCode = 0;
    std::int16_t m_hwFlow = 0;
    std::int16_t m_swFlow = 0;
    std::int16_t m_dtrOn = 1;
    std::int16_t m_rtsOn = 1;

    std::vector<char> m_recvChunk;
    std::vector<char> m_recvBuffer;
    int m_dataLen = 0;
    bool m_idle = true;
    std::uint32_t m_lastByteTick = 0;
    int m_idleGapMs = 100;
    qint64 m_dropped = 0;
    QString m_error;
};
