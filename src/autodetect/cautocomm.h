#pragma once
#include "net/netaddress.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

class NetProbe;
class cComm;

// What a scan needs from the window it runs in.
class AutoCommHost
{
public:
    virtual ~AutoCommHost() = default;
    // Lets pending window events run (the monitor shows each step as it happens).
    virtual void DoEvents() = 0;
    // The address a COM number is mapped to, for a port reached over the network.
    virtual std::optional<NetAddress> NetworkPort(int port) const
    {
        (void)port;
        return std::nullopt;
    }
};

// Searches ports COM1..COM16 at the rates of BaudList for a module that answers a fixed probe,
// driving a borrowed channel and a borrowed timer as its clock. A port mapped to a network
// address (any of COM1..COM100) gets the probe once over its own connection, with no rate sweep:
// the line behind the gateway has its own rate.
class cAutoComm : public QObject
{
    Q_OBJECT
public:
    static constexpr int LastPort = 16;
    static constexpr int LastNetworkPort = 100;
    static constexpr int ReplyTimerMs = 300; // the borrowed timer's own interval, before and after
    static constexpr int StepMs = 10;        // from one attempt to the next

    explicit cAutoComm(AutoCommHost &host, QObject *parent = nullptr);
    ~cAutoComm() override;

    void InitComm(cComm *oFrmComm, QTimer *oFrmTimer, const QByteArray &arrSendBuff);
    void StartAutoDetect();
    // Ends a running scan at once: the port closed, the timer off at its own interval, no events.
    void StopAutoDetect();
    bool Running() const { return m_detectState != 0; }

    int ComPort() const { return m_comPort; }
    // The rate of the attempt; 0 on a network port.
    int Baudrate() const;
    const std::vector<int> &BaudList() const { return m_baudList; }

    // How long an attempt at `rate` waits for the answer to the bound probe.
    int AttemptTimeoutMs(int rate) const;

    // The frame codec, as the main window uses it to show what came back.
    static QString GetHEXString(const QByteArray &bData);

signals:
    // A reply passed the frame check; the listener sets isContinue to go on scanning.
    void RecvData(QByteArray &outData, bool &isContinue);
    void StartDetect(int CurCommPort, int CurBaudrate);
    void EndDetect(int CurCommPort, int CurBaudrate, bool isOK);
    void AllOK();
    // What the scan does differently on a network port, and why a connect failed, for the monitor.
    void NetworkNote(const QString &text);

private:
    void oComm_OnComm();
    void oTimer_Timer();
    void nextAttempt();
    void noReply();
    void replyComplete();
    // The attempt at m_comPort has ended: a find goes to the listener, which may ask to go on.
    void attemptEnded(bool ok);
    void finish();
    // The next port after m_comPort that is tried, or 0 after the last.
    int nextPort() const;
    void networkAttempt(const NetAddress &address);
    void networkDone(bool ok, const QByteArray &reply, const QString &why);
    void armTimer(int ms);
    // After pending events ran: false when the scan was stopped or its channel has gone meanwhile.
    bool stillBound(const QPointer<cAutoComm> &self) const;

    AutoCommHost &m_host;
    int m_detectState = 0;
    std::vector<int> m_baudList;
    int m_comPort = 0;
    int m_baudIndex = -1;
    QByteArray m_probeFrame;
    QByteArray m_probeReply;
    bool m_continueScan = false;
    QPointer<cComm> m_comm;
    QPointer<QTimer> m_timer;
    QPointer<NetProbe> m_netAttempt;
    bool m_network = false; // the attempt is a network port's
};
