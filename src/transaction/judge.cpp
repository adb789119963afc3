// Judging what came off the channel: the polled line's burst after Timer1, a stream as it grows,
// an MBAP frame by its header; the awaited request credited with its answer, or timed out.
#include "transaction/transaction.h"

#include "rtu/adu.h"
#include "rtu/codec.h"
#include "rtu/mbap.h"
#include "rtu/reply.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// More than any burst the polled line keeps: what a flood brings beyond it is dropped.
constexpr qsizetype ReceiveLimit = 1 << 16;

bool isWriteOfOne(const QByteArray &frame)
{
    return frame.size() >= 2 && static_cast<std::uint8_t>(frame[1]) == 0x06;
}

// A frame whose CRC ends in 00 passes the CRC check without its last byte too. Cut there by a
// pause, the request's echo or our answer is not yet whole, not another frame: fewer bytes than
// the answer that begin as it does (station, function, then a read's byte count or a write's
// address and count), or the first bytes of the echo.
bool cutShort(const QByteArray &request, const QByteArray &received, const QByteArray &reply)
{
    if (received.size() < request.size() && request.startsWith(received)) return true;
    if (reply.size() >= LongestReplySize(request) || reply.size() < 3 || request.size() < 6) return false;
    const auto byte = [](const QByteArray &b, int i) { return static_cast<std::uint8_t>(b[i]); };
    if ((byte(request, 0) != 0 && byte(reply, 0) != byte(request, 0)) || byte(reply, 1) != byte(request, 1))
        return false;
    switch (byte(request, 1)) {
    case 0x03:
    case 0x04:
        return byte(reply, 2) == 2 * ((byte(request, 4) << 8) | byte(request, 5));
    case 0x06:
    case 0x10:
        return request.left(6).startsWith(reply.left(6));
    default:
        return false;
    }
}

} // namespace

bool Transaction::mbap() const
{
    return m_channel && m_channel->adu() == Channel::Adu::Mbap;
}

bool Transaction::takeMbap(const QByteArray &frame)
{
    if (!m_awaited) {
        noteStray(frame);
        return false;
    }
    const auto station = static_cast<std::uint8_t>(m_awaited->frame.at(0));
    const Mbap::Reply r = Mbap::Check(frame, m_transactionId, station);
    if (r.fit != Mbap::Fit::Good) {
        // An earlier request's late answer, another unit's, or no Modbus at all.
        if (r.fit != Mbap::Fit::OtherTransaction) m_lastFit = ReplyFit::Foreign;
        noteStray(frame);
        return false;
    }
    // Judged as the RTU frame would be: the module's reply as the window's decoders read it.
    m_wireReply = frame;
    m_received = Rtu::Frame(r.unit, r.pdu);
    return true;
}

void Transaction::onBytes(const QByteArray &bytes, qint64 at)
{
    if (m_paused) return;
    m_lastByteAt = at;
    if (mbap()) {
        if (takeMbap(bytes)) onFrameEnded(at);
        return;
    }
    if (m_received.size() + bytes.size() <= ReceiveLimit) m_received.append(bytes);
    switch (m_channel ? m_channel->framing() : Channel::Framing::Burst) {
    case Channel::Framing::Burst:
        return; // judged after the burst and Timer1
    case Channel::Framing::Stream:
        if (m_awaited) judgeStream(false);
        return;
    case Channel::Framing::Frames:
        onFrameEnded(at);
        return;
    }
}

void Transaction::onFrameEnded(qint64)
{
    if (m_paused) return;
    if (m_channel && m_channel->framing() == Channel::Framing::Burst) {
        if (code() == -1 && !m_awaited) return;
        m_timer1.stop();
        m_timer1.start();
        return;
    }
    if (m_awaited) {
        judgeStream(true);
    } else if (!m_received.isEmpty()) {
        noteStray(m_received);
        m_received.clear();
    }
}

void Transaction::Timer1_Timer()
{
    // During a scan the tick is the scan's, whichever handler runs first.
    if (m_paused) return;
    m_timer1.stop();
    ProcessReply();
}

void Transaction::clearReceived()
{
    m_received.clear();
    if (m_channel) m_channel->discard();
}

void Transaction::ProcessReply()
{
    if (m_paused || !m_channel) return;
    const QByteArray received = m_received;
    clearReceived();
    if (!m_awaited) {
        // Nothing awaits a reply: a good frame is shown, never decoded.
        m_replyBytes = received;
        const ReplyKind kind = ClassifyReply(received);
        if (kind == ReplyKind::TooShort || kind == ReplyKind::BadCrc) return;
        noteStray(received);
        echoReceived(received, kind == ReplyKind::Exception);
        return;
    }
    const ReplyMatch m = MatchReply(m_awaited->frame, received);
    m_replyBytes = m.reply;
    switch (m.fit) {
    case ReplyFit::EchoOnly:
    case ReplyFit::TooShort:
    case ReplyFit::BadCrc:
        if (m.fit != ReplyFit::EchoOnly) m_lastFit = m.fit;
        return; // no answer yet: the request waits on until its time-out
    case ReplyFit::Foreign:
        m_lastFit = m.fit;
        noteStray(m.reply);
        echoReceived(m.reply, ClassifyReply(m.reply) == ReplyKind::Exception);
        return;
    case ReplyFit::Exception:
    case ReplyFit::Good:
        break;
    }
    credit(m);
}

void Transaction::judgeStream(bool ended)
{
    const QByteArray &frame = m_awaited->frame;
    // The line's copy of the request still coming in: nothing to judge yet.
    if (!ended && m_received.size() < frame.size() && frame.startsWith(m_received)) return;
    ReplyMatch m = MatchReply(frame, m_received);
    // On a line that echoes, one copy of a write of one register is the echo, not yet its answer.
    if (m.fit == ReplyFit::Good && isWriteOfOne(frame) && m_echo == Echo::Yes && !m.echoStripped)
        m.fit = ReplyFit::EchoOnly;
    m_replyBytes = m.reply;
    switch (m.fit) {
    case ReplyFit::Good:
    case ReplyFit::Exception:
        if (m.echoStripped)
            m_echo = Echo::Yes;
        else if (!isWriteOfOne(frame))
            m_echo = Echo::No;
        credit(m);
        return;
    case ReplyFit::Foreign:
        // A CRC can hold by chance over the first bytes of a reply: a frame shorter than our
        // answer is foreign only once no more bytes follow.
        if (!ended && m.reply.size() < LongestReplySize(frame)) return;
        if (cutShort(frame, m_received, m.reply)) return; // the rest follows
        m_lastFit = m.fit;
        noteStray(m.reply);
        // Let it pass and keep listening for our own answer behind it.
        m_received = m.echoStripped ? frame : QByteArray();
        return;
    case ReplyFit::BadCrc:
    case ReplyFit::TooShort:
        // Kept: the rest may follow after a pause longer than the line's silence. The first bytes
        // of the request itself are its echo cut by such a pause, not a damaged answer.
        if (!m.reply.isEmpty() && !frame.startsWith(m_received)) m_lastFit = m.fit;
        return;
    case ReplyFit::EchoOnly:
        return;
    }
}

void Transaction::credit(const ReplyMatch &m)
{
    // Ended before anything is told: a decoder that shows a box lets other events run meanwhile.
    Pending p = take();
    const bool exception = m.fit == ReplyFit::Exception;
    m_replyBytes = m.reply;
    if (m_channel && m_channel->framing() != Channel::Framing::Burst) m_received.clear();
    const Result r{exception ? Outcome::Exception : Outcome::Replied, p.code, p.frame, m.reply};
    Record rec = recordOf(p);
    rec.kind = exception ? Record::Kind::Exception : Record::Kind::Replied;
    // A gateway's 0A or 0B says the module did not answer: its silence, told by the code's name.
    if (exception && IsGatewaySilence(m.reply)) rec.kind = Record::Kind::NoReply;
    rec.reply = m.reply;
    rec.replyAt = m_lastByteAt;
    rec.echoStripped = m.echoStripped;
    rec.exceptionCode = exception && m.reply.size() >= 3 ? static_cast<std::uint8_t>(m.reply[2]) : 0;
    // An exception answer carries no register data: decoding it would show its CRC as a value.
    if (!exception) emit replied(r);
    if (p.echo) echoReceived(m.reply, exception);
    end(std::move(p), r.outcome, m.reply, rec);
}

void Transaction::replyDeadline()
{
    if (!m_awaited || !m_channel) return;
    const bool broadcast = IsBroadcast(m_awaited->frame);
    const bool burst = m_channel->framing() == Channel::Framing::Burst;
    // A reply that came in time but is still being collected, or waits for Timer1, is given one
    // more time-out to be judged.
    // On a stream only while its bytes still come: garbage long gone extends nothing.
    const qint64 longestUs = qint64(m_channel->carryMs(LongestReplySize(m_awaited->frame))) * 1000;
    const bool collecting =
        burst ? m_timer1.isActive() || !m_received.isEmpty()
              : !m_awaited->frame.startsWith(m_received) && m_channel->now() - m_lastByteAt <= longestUs;
    if (!m_deadlineExtended && collecting) {
        m_deadlineExtended = true;
        m_deadline.start(ReplyTimeoutMs(m_awaited->frame));
        return;
    }
    Pending p = take();
    Record rec = recordOf(p);
    if (broadcast) {
        rec.kind = Record::Kind::Broadcast;
        end(std::move(p), Outcome::Broadcast, {}, rec);
        return;
    }
    if (burst) m_timer1.stop();
    const ReplyMatch left = MatchReply(p.frame, m_received);
    if (!left.reply.isEmpty() && left.fit != ReplyFit::EchoOnly) {
        m_lastFit = left.fit;
        if (!burst) noteStray(left.reply);
    }
    clearReceived(); // what came is not this request's answer, nor the next one's
    switch (m_lastFit) {
    case ReplyFit::BadCrc:
        rec.kind = Record::Kind::BadCrc;
        break;
    case ReplyFit::Foreign:
        rec.kind = Record::Kind::Foreign;
        break;
    case ReplyFit::TooShort:
        rec.kind = left.reply.isEmpty() || left.fit == ReplyFit::EchoOnly ? Record::Kind::NoReply
                                                                          : Record::Kind::Short;
        break;
    default:
        rec.kind = Record::Kind::NoReply;
        break;
    }
    // Over Modbus TCP a late answer carries an old transaction id and is never taken for another.
    if (!burst && !mbap()) {
        qint64 &until = m_lateUntil[rec.station];
        const qint64 late = qint64(m_marginMs + m_channel->carryMs(LongestReplySize(p.frame))) * 1000;
        until = std::max(until, m_channel->now() + late);
    }
    if (p.echo)
        emit monitorLine(QCoreApplication::translate("Transaction", "无应答: ") + GetHEXString(p.wire));
    end(std::move(p), Outcome::NoReply, {}, rec);
}

void Transaction::echoReceived(const QByteArray &reply, bool exception)
{
    // Over Modbus TCP the frame as it came, MBAP header included.
    const QByteArray &shown = mbap() && !m_wireReply.isEmpty() ? m_wireReply : reply;
    emit monitorLine(QCoreApplication::translate("Transaction", "接收: \r\n") + GetHEXString(shown));
    // A gateway's 0A or 0B is the module's silence, and said so.
    if (exception)
        emit monitorLine(IsGatewaySilence(reply) ? GatewaySilenceText(reply) : ExceptionLine(reply));
}

void Transaction::noteStray(const QByteArray &bytes)
{
    if (!bytes.isEmpty()) emit stray(bytes, m_lastByteAt);
}
