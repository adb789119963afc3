#pragma once
#include "net/netaddress.h"
#include "net/tcpchannel.h"
#include "transaction/transaction.h"

#include <QByteArray>
#include <QObject>

// One attempt of 自动查找 on a port mapped to a network address: connect, send the probe once
// (the line behind the gateway has its own rate, which the PC cannot sweep), take its answer.
class NetProbe : public QObject
{
    Q_OBJECT
public:
    // `probe`: the station and PDU, as the master takes a request.
    NetProbe(const NetAddress &address, const QByteArray &probe, QObject *parent = nullptr);

    void start();
    QString name() const { return m_channel.name(); }

signals:
    // The answer as an RTU frame (CRC included) when `ok`; `why` when the connect failed.
    void done(bool ok, const QByteArray &reply, const QString &why);

private:
    void finish(bool ok, const QByteArray &reply, const QString &why);

    TcpChannel m_channel;
    Transaction m_master;
    QByteArray m_probe;
    bool m_done = false;
};
