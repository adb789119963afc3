/*
 * Switches one Transaction between a serial channel that lives as long as this object and a
 * TcpChannel created for each opening of a network port. A null m_net means serial, and every
 * query branches on it. open() builds and wires the network channel before making it current and
 * connecting; a close or a lost connection goes through dropNetwork(), which hands the master back
 * to the serial channel before the network one goes away.
 */
#include "app/portline.h"

#include "net/netaddress.h"
#include "net/tcpchannel.h"
#include "serial/ccomm.h"
#include "serial/global.h"
#include "serial/portmap.h"
#include "transaction/transaction.h"

#include <QCoreApplication>

PortLine::PortLine(PComm &lib, TickSource &tick, const PortMap &map, Transaction &master, QObject *parent)
    : QObject(parent), m_map(map), m_master(master), m_serial(std::make_unique<cComm>(lib, tick))
{
    m_master.setChannel(m_serial.get());
}

PortLine::~PortLine()
{
    // The master is held by reference and lives on, so it lets go of the channel before either one
    // is destroyed. The base class would delete m_net too, but only after the members here are
    // gone.
    m_master.setChannel(nullptr);
    delete m_net;
}

Channel &PortLine::channel() const
{
    return m_net ? static_cast<Channel &>(*m_net) : *m_serial;
}

bool PortLine::isNetwork(int port) const
{
    return m_map.isNetwork(port);
}

int PortLine::GetComPortList(std::array<int, 100> &outComPortList)
{
    // Merges two ascending sources: k moves on only when its port is met, so the serial list must
    // be sorted. Serial ports 3 and 7 with 5 mapped give 3, 5, 7 and a count of 3; a number in
    // both is listed once.
    std::array<int, 100> serial{};
    const int n = m_serial->GetComPortList(serial);
    int count = 0;
    int k = 0;
    for (int port = 1; port <= int(outComPortList.size()); ++port) {
        const bool found = k < n && serial[size_t(k)] == port;
        if (found) ++k;
        if (found || isNetwork(port)) outComPortList[size_t(count++)] = port;
    }
    return count;
}

bool PortLine::portOpen() const
{
    return m_net ? m_net->state() != Channel::State::Closed : m_serial->PortOpen();
}

bool PortLine::ready() const
{
    return channel().isOpen();
}

int PortLine::baud() const
{
    if (!portOpen()) return 0;
    return m_net ? m_baud : Global::CodeToBaud(m_serial->BaudCode());
}

int PortLine::open(int port, int baud, int stopBit, int parity, QString *why)
{
    if (!isNetwork(port)) return m_serial->OpenComm(port, baud, stopBit, parity);
    if (portOpen()) return cComm::AlreadyOpen;
    QString error;
    const std::optional<NetAddress> address = NetAddress::Parse(m_map.devicePath(port), &error);
    if (!address) {
        if (why) *why = error;
        return cComm::OpenFailed;
    }
    m_port = port;
    // Kept because baud() has no baud code to read back from a network channel.
    m_baud = baud;
    auto *net = new TcpChannel(*address, this);
    // The gateway's serial side times the answers; the panel's settings describe it.
    net->setLine({baud, parity != 0, stopBit == 1 ? 2.0 : 1.0});
    connect(net, &Channel::opened, this, [this, net] {
        emit notice(QCoreApplication::translate("App", "已连接 %1").arg(net->name()));
        emit notice(QCoreApplication::translate(
            "App",
            "网络端口: 波特率、停止位和校验在PC端不起作用, 只用于计算应答时间; 网关的串口须与模块一致"));
    });
    // The port is dropped first, so whoever hears openFailed already finds it closed.
    connect(net, &Channel::lost, this, [this](const QString &reason) {
        dropNetwork();
        emit openFailed(reason);
    });
    // Unlike lost, this keeps m_net, so the port still belongs to the network channel.
    connect(net, &TcpChannel::dropped, this, [this](const QString &reason) {
        emit notice(reason + QCoreApplication::translate("App", ", 下一个请求时重新连接"));
    });
    connect(net, &TcpChannel::reconnected, this, [this, net] {
        emit notice(QCoreApplication::translate("App", "已重新连接 %1").arg(net->name()));
    });
    // Set before useChannel(), so a listener of channelChanged that asks channel() gets the new
    // one.
    m_net = net;
    // The gateway waits for the module itself: the master waits longer than it.
    useChannel(*net, Transaction::ReplyMarginMs + NetAddress::GatewayMarginMs);
    emit notice(QCoreApplication::translate("App", "正在连接 %1 …").arg(net->name()));
    net->open();
    return cComm::Opened;
}

void PortLine::close()
{
    if (m_net)
        dropNetwork();
    else
        m_serial->CloseComm();
}

void PortLine::useChannel(Channel &channel, int marginMs)
{
    m_master.setChannel(&channel);
    m_master.setReplyMarginMs(marginMs);
    emit channelChanged(channel);
}

void PortLine::dropNetwork()
{
    // Needs a non-null m_net. It is cleared before anything else runs, so code called from here on
    // already sees the serial line.
    TcpChannel *net = m_net;
    m_net = nullptr;
    m_master.cancel();
    useChannel(*m_serial, Transaction::ReplyMarginMs);
    // Disconnected before close(), so that a signal from closing cannot enter this method again.
    net->disconnect(this);
    net->close();
    // Its own signal may be what brought us here.
    net->deleteLater();
}
