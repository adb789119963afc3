// The master's queue: requests accepted, held behind the awaited one (and behind a late answer
// owed on their station), written in order, and ended with their outcome.
#include "transaction/transaction.h"

#include "rtu/adu.h"
#include "rtu/codec.h"
#include "rtu/mbap.h"

#include <QCoreApplication>

#include <algorithm>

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
        if (m_awaited && bytes == m_awaited->wire) m_awaited->sentAt = at;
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
    // A channel that cannot take the bytes (a dropped connection waiting for its next try) still
    // lets the request run to its time-out, so that polls do not follow each other at once; the
    // monitor does not claim it was sent.
    const bool sent = m_channel->write(m_awaited->wire);
    // The echo may run window events; the time-out runs from the write.
    if (!m_awaited) return;
    m_deadline.start(ReplyTimeoutMs(m_awaited->frame));
    if (m_awaited->echo)
        emit monitorLine((sent ? QCoreApplication::translate("Transaction", "发送: \r\n")
                               : QCoreApplication::translate("Transaction", "未能发送: \r\n")) +
                         GetHEXString(m_awaited->wire));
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
