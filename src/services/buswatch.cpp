#include "services/buswatch.h"

#include "channel/channel.h"
#include "rtu/adu.h"
#include "rtu/mbap.h"
#include "services/busdecode.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

void BusWatch::attach(Transaction &master, Channel &channel, const QString &port, double charUs)
{
    detach();
    m_master = &master;
    m_channel = &channel;
    m_port = port;
    m_charUs = charUs;
    m_lastEndUs = -1;
    m_context = new QObject(this);
    connect(&channel, &Channel::written, m_context,
            [this](const QByteArray &b, qint64 at) { onWritten(b, at); });
    connect(&master, &Transaction::recorded, m_context,
            [this](const Transaction::Record &r) { onRecorded(r); });
    connect(&master, &Transaction::stray, m_context,
            [this](const QByteArray &b, qint64 at) { onStray(b, at); });
}

void BusWatch::detach()
{
    delete m_context;
    m_context = nullptr;
}

QString BusWatch::portName() const
{
    return !m_port.isEmpty() || !m_channel ? m_port : m_channel->name();
}

qint64 BusWatch::frameUs(const QByteArray &bytes) const
{
    return qint64(m_charUs * double(bytes.size()));
}

std::int64_t BusWatch::wallMs(qint64 at) const
{
    const qint64 now = m_channel ? m_channel->now() : at;
    return QDateTime::currentMSecsSinceEpoch() - (now - at) / 1000;
}

void BusWatch::log(TrafficLog::Direction d, const QByteArray &bytes, qint64 startUs, qint64 endUs,
                   const QString &decoding)
{
    const qint64 silence = m_lastEndUs >= 0 && startUs >= 0 ? std::max<qint64>(0, startUs - m_lastEndUs) : -1;
    if (endUs >= 0) m_lastEndUs = std::max(m_lastEndUs, endUs);
    if (!m_trace.active()) return;
    QString error;
    if (!m_trace.write({wallMs(std::max<qint64>(startUs, 0)), d, silence, bytes, decoding}, &error))
        emit traceStopped(error);
}

void BusWatch::onWritten(const QByteArray &bytes, qint64 at)
{
    // RTU: station, PDU, CRC; a TCP line puts the MBAP header in front of the same PDU.
    const bool mbap = m_channel && m_channel->adu() == Channel::Adu::Mbap;
    const QByteArray pdu = mbap ? bytes.mid(Mbap::HeaderSize) : Rtu::Split(bytes).pdu;
    log(TrafficLog::Direction::Sent, bytes, at, at + frameUs(bytes), BusDecode::RequestText(pdu));
}

void BusWatch::onRecorded(const Transaction::Record &r)
{
    using Kind = Transaction::Record::Kind;
    using O = BusStats::Outcome;
    if (r.kind == Kind::Cancelled) return;
    QByteArray reply = r.reply;
    qint64 replyAt = r.replyAt;
    const bool failed = r.kind == Kind::BadCrc || r.kind == Kind::Short || r.kind == Kind::Foreign;
    if (failed && !m_stray.isEmpty() && reply.isEmpty() && m_strayAt >= r.sentAt) {
        reply = std::exchange(m_stray, {});
        replyAt = m_strayAt;
    }
    flushStray();
    const Rtu::Adu asked = Rtu::Split(r.request);
    BusStats::Event e;
    e.port = portName();
    e.station = r.station;
    e.request = asked.pdu;
    e.sentUs = r.sentAt + frameUs(r.request);
    e.replyUs = replyAt;
    e.exception = r.exceptionCode;
    e.echoStripped = r.echoStripped;
    switch (r.kind) {
    case Kind::Replied:
        e.outcome = O::Replied;
        break;
    case Kind::Exception:
        e.outcome = O::Exception;
        break;
    case Kind::BadCrc:
        e.outcome = O::BadCrc;
        break;
    case Kind::Short:
        e.outcome = O::Short;
        break;
    case Kind::Foreign:
        e.outcome = O::Foreign;
        break;
    case Kind::Broadcast:
        e.outcome = O::Broadcast;
        break;
    default:
        e.outcome = O::NoReply;
        break;
    }
    m_stats.record(e);
    if (!reply.isEmpty()) {
        const Rtu::Adu got = Rtu::Split(reply);
        QString says = BusDecode::ReplyText(asked.pdu, got.pdu);
        if (r.kind == Kind::BadCrc) says = QCoreApplication::translate("Services", "CRC错误");
        if (r.kind == Kind::Short) says = QCoreApplication::translate("Services", "应答过短");
        if (r.kind == Kind::Foreign) says = QCoreApplication::translate("Services", "应答与请求不符");
        const qint64 end = replyAt >= 0 ? replyAt : m_lastEndUs;
        log(TrafficLog::Direction::Received, reply, end - frameUs(reply), end, says);
    } else if (r.kind != Kind::Broadcast) {
        log(TrafficLog::Direction::NoReply, {}, -1, -1, {});
    }
    emit changed();
}

void BusWatch::onStray(const QByteArray &bytes, qint64 at)
{
    flushStray();
    m_stray = bytes;
    m_strayAt = at;
    // Unless a failed request takes it in the same breath, it is a stray.
    QTimer::singleShot(0, m_context, [this] { flushStray(); });
}

void BusWatch::flushStray()
{
    if (m_stray.isEmpty()) return;
    const QByteArray bytes = std::exchange(m_stray, {});
    m_stats.stray(portName(), Rtu::Split(bytes).station);
    log(TrafficLog::Direction::Received, bytes, m_strayAt - frameUs(bytes), m_strayAt,
        QCoreApplication::translate("Services", "无对应请求"));
    emit changed();
}
