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

} // namespace

Transaction::Transaction(QObject *parent) : QObject(parent)
{
    // Children by name, as the window's other timers: Timer1 is the one a scan borrows.
    m_timer1.setParent(this);
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setTimerType(Qt::PreciseTimer);
    m_timer1.setInterval(ReplyDelayMs);
    connect(&m_timer1, &QTimer::timeout, this, &Transaction::Timer1_Timer);
    m_deadline.setParent(this);
    m_deadline.setTimerType(Qt::PreciseTimer);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &Transaction::replyDeadline);
    m_hold.setParent(this);
    m_hold.setTimerType(Qt::PreciseTimer);
    m_hold.setSingleShot(true);
    connect(&m_hold, &QTimer::timeout, this, &Transaction::sendNext);
}

Transaction::~Transaction()
{
    m_timer1.stop();
    m_deadline.stop();
}

void Transaction::setChannel(Channel *channel)
{
    if (m_channel) disconnect(m_channel, nullptr, this, nullptr);
    m_channel = channel;
    m_received.clear();
    m_echo = Echo::Unknown;
    if (!m_channel) return;
    connect(m_channel, &Channel::bytesArrived, this, &Transaction::onBytes);
    connect(m_channel, &Channel::frameEnded, this, &Transaction::onFrameEnded);
    // The time it went to the line, which a stream may keep back for the line's silence.
    connect(m_channel, &Channel::written, this, [this](const QByteArray &bytes, qint64 at) {
        if (m_awaited && bytes == m_awaited->frame) m_awaited->sentAt = at;
    });
    // Another line, or the same one opened again: what it echoes is learnt afresh.
    connect(m_channel, &Channel::opened, this, [this] { m_echo = Echo::Unknown; });
}

Transaction::Submitted Transaction::submit(int code, const QByteArray &request, Done done, bool echo)
{
    if (m_paused) return Submitted::Paused;
    if (!m_channel || !m_channel->isOpen()) return Submitted::Closed;
    Pending p{code, WithCRC(request), std::move(done), echo};
    if (m_awaited || m_hold.isActive()) {
        if (int(m_queue.size()) >= QueueLimit) return Submitted::Full;
        m_queue.push_back(std::move(p));
        return Submitted::Queued;
    }
    m_queue.push_back(std::move(p));
    sendNext();
    return m_awaited ? Submitted::Sent : Submitted::Queued;
}

Transaction::Submitted Transaction::submit(int code, std::uint8_t station, const QByteArray &pdu, Done done,
                                           bool echo)
{
    QByteArray request(1, static_cast<char>(station));
    return submit(code, request + pdu, std::move(done), echo);
}

int Transaction::code() const
{
    if (m_paused) return -1;
    return m_awaited ? m_awaited->code : m_code;
}

void Transaction::setCode(int code)
{
    if (m_paused) return;
    m_code = code;
    if (m_awaited) m_awaited->code = code;
}

void Transaction::pause()
{
    cancel();
    // What came before is the scan's to drop, as it takes the line: none of it answers what
    // follows the scan.
    m_received.clear();
    m_paused = true;
    m_code = -1;
}

void Transaction::resume()
{
    m_paused = false;
}

void Transaction::cancel()
{
    m_deadline.stop();
    m_hold.stop();
    if (!m_paused) m_timer1.stop(); // a scan's clock is the scan's
    std::deque<Pending> dropped;
    if (m_awaited) dropped.push_back(std::move(*m_awaited));
    m_awaited.reset();
    for (Pending &p : m_queue)
        dropped.push_back(std::move(p));
    m_queue.clear();
    for (const Pending &p : dropped) {
        const Result r{Outcome::Cancelled, p.code, p.frame, {}};
        Record rec = recordOf(p);
        rec.kind = Record::Kind::Cancelled;
        emit finished(r);
        emit recorded(rec);
        if (p.done) p.done(r);
    }
}

bool Transaction::IsBroadcast(const QByteArray &frame)
{
    return frame.size() >= 2 && frame[0] == 0 && (frame[1] == 0x06 || frame[1] == 0x10);
}

int Transaction::ReplyTimeoutMs(const QByteArray &frame) const
{
    const bool burst = !m_channel || m_channel->framing() == Channel::Framing::Burst;
    const int judged = (burst ? m_timer1.interval() : 0);
    if (IsBroadcast(frame)) return (m_channel ? m_channel->carryMs(0) : 100) + judged;
    // The window's line counts from the write; a stream also waits for its request to go out, but
    // not for a silence after it: the one silence that ends the reply is in the reply's carry.
    const int request =
        burst || !m_channel ? 0 : m_channel->carryMs(int(frame.size())) - m_channel->carryMs(0);
    const int reply = m_channel ? m_channel->carryMs(LongestReplySize(frame)) : 100;
    return request + reply + judged + m_marginMs;
}

void Transaction::send(Pending p)
{
    m_code = p.code;
    m_deadlineExtended = false;
    m_lastFit = ReplyFit::TooShort;
    p.sentAt = m_channel->now();
    if (mbap()) {
        const Rtu::Adu adu = Rtu::Split(p.frame);
        p.wire = Mbap::Frame(++m_transactionId, adu.station, adu.pdu);
    } else {
        p.wire = p.frame;
    }
    m_awaited = std::move(p);
    m_wireReply.clear();
    // On a stream what came before the request is not its answer.
    if (m_channel->framing() != Channel::Framing::Burst && !m_received.isEmpty()) {
        noteStray(m_received);
        m_received.clear();
    }
    m_channel->write(m_awaited->wire);
    // The echo may run window events; the time-out runs from the write.
    if (!m_awaited) return;
    m_deadline.start(ReplyTimeoutMs(m_awaited->frame));
    if (m_awaited->echo)
        emit monitorLine(QCoreApplication::translate("Transaction", "发送: \r\n") +
                         GetHEXString(m_awaited->wire));
}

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
        m_lastFit = m.fit;
        noteStray(m.reply);
        // Let it pass and keep listening for our own answer behind it.
        m_received = m.echoStripped ? frame : QByteArray();
        return;
    case ReplyFit::BadCrc:
    case ReplyFit::TooShort:
        // Kept: the rest may follow after a pause longer than the line's silence.
        if (!m.reply.isEmpty()) m_lastFit = m.fit;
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

Transaction::Pending Transaction::take()
{
    Pending p = std::move(*m_awaited);
    m_awaited.reset();
    m_deadline.stop();
    return p;
}

Transaction::Record Transaction::recordOf(const Pending &p) const
{
    Record r;
    r.station = p.frame.isEmpty() ? 0 : static_cast<std::uint8_t>(p.frame[0]);
    r.request = p.frame;
    r.sentAt = p.sentAt;
    return r;
}

void Transaction::end(Pending p, Outcome outcome, const QByteArray &reply, Record record)
{
    sendNext();
    const Result r{outcome, p.code, p.frame, reply};
    emit finished(r);
    emit recorded(record);
    if (p.done) p.done(r);
}

void Transaction::sendNext()
{
    if (m_queue.empty() || m_awaited) return;
    if (!m_channel || !m_channel->isOpen()) {
        cancel();
        return;
    }
    const QByteArray &next = m_queue.front().frame;
    const qint64 until = heldUntil(next.isEmpty() ? 0 : static_cast<std::uint8_t>(next[0]));
    if (const qint64 wait = until - m_channel->now(); wait > 0) {
        m_hold.start(int((wait + 999) / 1000));
        return;
    }
    m_hold.stop();
    Pending p = std::move(m_queue.front());
    m_queue.pop_front();
    send(std::move(p));
}

void Transaction::echoReceived(const QByteArray &reply, bool exception)
{
    // Over Modbus TCP the frame as it came, MBAP header included.
    const QByteArray &shown = mbap() && !m_wireReply.isEmpty() ? m_wireReply : reply;
    emit monitorLine(QCoreApplication::translate("Transaction", "接收: \r\n") + GetHEXString(shown));
    if (exception) emit monitorLine(ExceptionLine(reply));
}

void Transaction::noteStray(const QByteArray &bytes)
{
    if (!bytes.isEmpty()) emit stray(bytes, m_lastByteAt);
}

qint64 Transaction::heldUntil(int station)
{
    const qint64 now = m_channel ? m_channel->now() : 0;
    qint64 until = 0;
    for (auto it = m_lateUntil.begin(); it != m_lateUntil.end();) {
        if (it->second <= now) {
            it = m_lateUntil.erase(it);
            continue;
        }
        // A request to station 0 may be answered by anyone; a late answer of station 0's by anyone.
        if (station == 0 || it->first == 0 || it->first == station) until = std::max(until, it->second);
        ++it;
    }
    return until;
}

qint64 Transaction::lateAnswersUntil() const
{
    const qint64 now = m_channel ? m_channel->now() : 0;
    qint64 until = 0;
    for (const auto &[station, t] : m_lateUntil)
        if (t > now) until = std::max(until, t);
    return until;
}
