#include "autodetect/netprobe.h"

#include "rtu/reply.h"

NetProbe::NetProbe(const NetAddress &address, const QByteArray &probe, QObject *parent)
    : QObject(parent), m_channel(address), m_probe(probe)
{
    m_master.setChannel(&m_channel);
    // As the window waits over a gateway: the gateway waits for the module itself.
    m_master.setReplyMarginMs(Transaction::ReplyMarginMs + NetAddress::GatewayMarginMs);
    connect(&m_channel, &Channel::lost, this, [this](const QString &why) { finish(false, {}, why); });
    connect(&m_channel, &Channel::opened, this, [this] {
        const auto told = [this](const Transaction::Result &r) {
            // A gateway's 0A or 0B says no module answered behind it.
            const bool ok = r.outcome == Transaction::Outcome::Replied ||
                            (r.outcome == Transaction::Outcome::Exception && !IsGatewaySilence(r.reply));
            finish(ok, r.reply, {});
        };
        if (m_master.submit(0, m_probe, told, false) == Transaction::Submitted::Closed) finish(false, {}, {});
    });
}

void NetProbe::start()
{
    m_channel.open();
}

void NetProbe::finish(bool ok, const QByteArray &reply, const QString &why)
{
    if (m_done) return;
    m_done = true;
    m_master.cancel();
    m_channel.close();
    emit done(ok, reply, why);
}
