/*
 * Pairs the frames seen on a bus into exchanges and turns an exchange into an event for the bus
 * statistics. A request is held until a reply, a bad frame, the next request, the deadline or
 * finish() ends it; a broadcast write ends at once. A reply, bad or other frame that ends no
 * request becomes an exchange of its own. Exchanges gather in one list, in the order they ended,
 * until take() empties it.
 */
#include "services/buspairing.h"

#include "rtu/adu.h"
#include "rtu/pdu.h"

namespace {

bool IsBroadcastWrite(const QByteArray &frame)
{
    const Rtu::Adu adu = Rtu::Split(frame);
    return adu.station == Rtu::Broadcast && !adu.pdu.isEmpty() &&
           !Pdu::IsRead(static_cast<std::uint8_t>(adu.pdu[0]));
}

} // namespace

BusPairing::BusPairing(std::int64_t replyTimeoutNs, std::int64_t minimumSilenceNs)
    : m_timeoutNs(replyTimeoutNs), m_silenceNs(minimumSilenceNs)
{
}

bool BusPairing::tooShort(const Frame &f) const
{
    // A negative silence never counts as short.
    return f.silenceNs >= 0 && f.silenceNs < m_silenceNs;
}

void BusPairing::end(Outcome outcome, const Frame *reply)
{
    Exchange e;
    e.outcome = outcome;
    e.request = m_request;
    e.shortSilence = tooShort(m_request);
    if (reply) {
        e.reply = *reply;
        // Measured from end to end, so it includes the reply's own time on the line: ends at 10 ms
        // and 35 ms give 25 ms.
        e.replyNs = reply->endNs - m_request.endNs;
        e.shortSilence = e.shortSilence || tooShort(*reply);
    }
    m_done.append(e);
    m_waiting = false;
}

void BusPairing::add(const Frame &frame)
{
    using Role = FrameSplitter::Role;
    if (frame.role == Role::Request) {
        if (m_waiting) end(Outcome::NoReply, nullptr);
        m_request = frame;
        m_waiting = true;
        if (IsBroadcastWrite(frame.bytes)) end(Outcome::Broadcast, nullptr);
        return;
    }
    // A frame of role Other falls through to the bottom and leaves the request waiting for its
    // reply.
    if (m_waiting && frame.role != Role::Other) {
        if (frame.role == Role::Bad) {
            end(Outcome::BadCrc, &frame);
            return;
        }
        const Rtu::Adu asked = Rtu::Split(m_request.bytes);
        const Rtu::Adu got = Rtu::Split(frame.bytes);
        // Any module may answer a read sent to station 0; otherwise only the one asked.
        const bool station = asked.station == Rtu::Broadcast || asked.station == got.station;
        const Pdu::Fit fit = Pdu::Judge(asked.pdu, got.pdu);
        end(!station                     ? Outcome::Foreign
            : fit == Pdu::Fit::Good      ? Outcome::Replied
            : fit == Pdu::Fit::Exception ? Outcome::Exception
                                         : Outcome::Foreign,
            &frame);
        return;
    }
    Exchange e;
    e.outcome = frame.role == Role::Reply ? Outcome::Stray
                : frame.role == Role::Bad ? Outcome::Noise
                                          : Outcome::Other;
    e.reply = frame;
    e.shortSilence = frame.role != Role::Bad && tooShort(frame);
    m_done.append(e);
}

void BusPairing::idle(std::int64_t nowNs)
{
    // add() compares no times, so a late reply is still paired unless idle() has been called first
    // with a time at or past the deadline.
    if (m_waiting && nowNs >= deadline()) end(Outcome::NoReply, nullptr);
}

std::int64_t BusPairing::deadline() const
{
    // -1 means no request is waiting, so callers must not take it for a time.
    return m_waiting ? m_request.endNs + m_timeoutNs : -1;
}

void BusPairing::finish()
{
    if (m_waiting) end(Outcome::NoReply, nullptr);
}

QList<BusPairing::Exchange> BusPairing::take()
{
    return std::exchange(m_done, {});
}

std::optional<BusStats::Event> StatsEvent(const BusPairing::Exchange &e, const QString &port)
{
    using O = BusPairing::Outcome;
    using S = BusStats::Outcome;
    // Stray, Noise and Other exchanges have no request and so give no event.
    if (e.request.bytes.isEmpty()) return std::nullopt;
    const Rtu::Adu asked = Rtu::Split(e.request.bytes);
    BusStats::Event ev;
    ev.port = port;
    ev.station = asked.station;
    ev.request = asked.pdu;
    // The statistics count in microseconds, the frames in nanoseconds; both times are the ends of
    // frames.
    ev.sentUs = e.request.endNs / 1000;
    ev.replyUs = e.reply.bytes.isEmpty() ? -1 : e.reply.endNs / 1000;
    switch (e.outcome) {
    case O::Replied:
        ev.outcome = S::Replied;
        break;
    case O::Exception:
        ev.outcome = S::Exception;
        ev.exception = Pdu::ExceptionCode(Rtu::Split(e.reply.bytes).pdu);
        break;
    case O::BadCrc:
        // Fewer bytes than the shortest reply (an exception's five) came: cut short.
        ev.outcome = e.reply.bytes.size() < 5 ? S::Short : S::BadCrc;
        break;
    case O::Foreign:
        ev.outcome = S::Foreign;
        break;
    case O::Broadcast:
        ev.outcome = S::Broadcast;
        break;
    default:
        ev.outcome = S::NoReply;
        break;
    }
    return ev;
}
