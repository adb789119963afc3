#pragma once
#include <QObject>
#include <QString>
#include <array>
#include <memory>

class Channel;
class PComm;
class PortMap;
class TcpChannel;
class TickSource;
class Transaction;
class cComm;

// The window's line: the polled serial port, or the connection to a gateway for a COM number
// mapped to a network address. The master talks through whichever is open; what needs only
// "is a port open" or "at which rate" asks here, so the two kinds differ in this one place.
class PortLine : public QObject
{
    Q_OBJECT
public:
    PortLine(PComm &lib, TickSource &tick, const PortMap &map, Transaction &master,
             QObject *parent = nullptr);
    ~PortLine() override;

    cComm &serial() { return *m_serial; }
    // The line the master uses now.
    Channel &channel() const;
    // A COM number that stands for a network address; the port list offers it like a device.
    bool isNetwork(int port) const;
    // The network line is the one open (or connecting).
    bool network() const { return m_net != nullptr; }
    // The ports a user may open, ascending: the serial ones that open now (cComm's probe) and
    // those mapped to a network address. Returns how many.
    int GetComPortList(std::array<int, 100> &outComPortList);

    // The port panel's state: a network port counts from 打开 on, while it connects too.
    bool portOpen() const;
    // Requests can go: a network port once it has connected.
    bool ready() const;
    int port() const { return m_port; }
    // The line's baud rate (on a network port the gateway's serial side, as the panel gave it);
    // 0 while closed.
    int baud() const;

    // cComm's OpenComm for a serial port. A network port begins to connect and returns Opened;
    // opened() or openFailed() follows. OpenFailed (with `why`) when its address does not read.
    int open(int port, int baud, int stopBit, int parity, QString *why = nullptr);
    void close();

signals:
    // The master's channel has changed (a network port opened or closed).
    void channelChanged(Channel &channel);
    // What a network port's connection does, for the monitor: connecting, up, lost, up again.
    void notice(const QString &text);
    // The connect of a network port failed (the reason names the address); the port is closed.
    void openFailed(const QString &reason);

private:
    void useChannel(Channel &channel, int marginMs);
    void dropNetwork();

    const PortMap &m_map;
    Transaction &m_master;
    std::unique_ptr<cComm> m_serial;
    TcpChannel *m_net = nullptr; // a child, while a network port is open
    int m_port = 0;
    int m_baud = 0;
};
