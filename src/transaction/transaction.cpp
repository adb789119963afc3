#include "transaction/transaction.h"

#include "rtu/codec.h"
#include "rtu/reply.h"
#include "serial/ccomm.h"
#include "serial/global.h"

#include <cmath>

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
}

Transaction::~Transaction()
{
    m_timer1.stop();
    m_deadline.stop();
}

void Transaction::setChannel(cComm *channel)
{
    if (m_channel) disconnect(m_channel, nullptr, this, nullptr);
    m_channel = channel;
    if (m_channel) connect(m_channel, &cComm::OnComm, this, &Transaction::oComm_OnComm);
}

Transaction::Submitted Transaction::submit(int code, const QByteArray &request, Done done, bool echo)
{
    if (m_paused) return Submitted::Paused;
    if (!m_channel || !m_channel->PortOpen()) return Submitted::Closed;
    Pending p{code, WithCRC(request), std::move(done), echo};
    if (m_awaited) {
        if (int(m_queue.size()) >= QueueLimit) return Submitted::Full;
        m_queue.push_back(std::move(p));
        return Submitted::Queued;
    }
    send(std::move(p));
    return Submitted::Sent;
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
    if (!m_paused) m_timer1.stop(); // a scan's clock is the scan's
    std::deque<Pending> dropped;
    if (m_awaited) dropped.push_back(std::move(*m_awaited));
    m_awaited.reset();
    for (Pending &p : m_queue)
        dropped.push_back(std::move(p));
    m_queue.clear();
    for (const Pending &p : dropped) {
        const Result r{Outcome::Cancelled, p.code, p.frame, {}};
        emit finished(r);
        if (p.done) p.done(r);
    }
}

bool Transaction::IsBroadcast(const QByteArray &frame)
{
    return frame.size() >= 2 && frame[0] == 0 && (frame[1] == 0x06 || frame[1] == 0x10);
}

int Transaction::ReplyTimeoutMs(const QByteArray &frame) const
{
    const int judged = (m_channel ? m_channel->IdleGapMs() : 100) + m_timer1.interval();
    if (IsBroadcast(frame)) return judged;
    int baud = 9600, bits = 10; // start bit, 8 data bits, parity, stop bits
    if (m_channel) {
        const int b = Global::CodeToBaud(m_channel->BaudCode());
        if (b > 0) baud = b;
        bits = 1 + 8 + (m_channel->ParityCode() != 0 ? 1 : 0) + (m_channel->StopBitsCode() != 0 ? 2 : 1);
    }
    const int line = int(std::ceil(LongestReplySize(frame) * bits * 1000.0 / baud));
    return line + judged + ReplyMarginMs;
}

void Transaction::send(Pending p)
{
    m_code = p.code;
    m_deadlineExtended = false;
    m_awaited = std::move(p);
    m_channel->SendData(m_awaited->frame);
    // The echo may run window events; the time-out runs from the write.
    m_deadline.start(ReplyTimeoutMs(m_awaited->frame));
    if (m_awaited && m_awaited->echo)
        emit monitorLine(QStringLiteral("发送: \r\n") + GetHEXString(m_awaited->frame));
}

void Transaction::oComm_OnComm()
{
    if (m_paused || (code() == -1 && !m_awaited)) return;
    m_timer1.stop();
    m_timer1.start();
}

void Transaction::Timer1_Timer()
{
    // During a scan the tick is the scan's, whichever handler runs first.
    if (m_paused) return;
    m_timer1.stop();
    ProcessReply();
}

void Transaction::ProcessReply()
{
    if (m_paused || !m_channel) return;
    const QByteArray received = m_channel->GetData();
    if (!m_awaited) {
        // Nothing awaits a reply: a good frame is shown, never decoded.
        m_replyBytes = received;
        const ReplyKind kind = ClassifyReply(received);
        if (kind == ReplyKind::TooShort || kind == ReplyKind::BadCrc) return;
        echoReceived(received, kind == ReplyKind::Exception);
        return;
    }
    // Ended before its decoder runs: a decoder that shows a box lets other events run meanwhile.
    std::optional<Pending> answered;
    const int code = m_awaited->code;
    const QByteArray frame = m_awaited->frame;
    const ReplyMatch m = m_dispatch.dispatch(code, frame, received, [&](const ReplyMatch &credited) {
        m_replyBytes = credited.reply;
        answered = take();
    });
    m_replyBytes = m.reply;
    switch (m.fit) {
    case ReplyFit::EchoOnly:
    case ReplyFit::TooShort:
    case ReplyFit::BadCrc:
        return; // no answer yet: the request waits on until its time-out
    case ReplyFit::Foreign:
        echoReceived(m.reply, ClassifyReply(m.reply) == ReplyKind::Exception);
        return;
    case ReplyFit::Exception:
    case ReplyFit::Good:
        break;
    }
    const bool exception = m.fit == ReplyFit::Exception;
    if (answered->echo) echoReceived(m.reply, exception);
    end(std::move(*answered), exception ? Outcome::Exception : Outcome::Replied, m.reply);
}

void Transaction::replyDeadline()
{
    if (!m_awaited || !m_channel) return;
    const bool broadcast = IsBroadcast(m_awaited->frame);
    // A burst that came in time but is still being collected, or waits for Timer1, is given one
    // more time-out to be judged.
    if (!m_deadlineExtended && (m_timer1.isActive() || m_channel->DataLen() > 0)) {
        m_deadlineExtended = true;
        m_deadline.start(ReplyTimeoutMs(m_awaited->frame));
        return;
    }
    Pending p = take();
    if (broadcast) {
        end(std::move(p), Outcome::Broadcast, {});
        return;
    }
    m_timer1.stop();
    m_channel->GetData(); // what came is not this request's answer, nor the next one's
    if (p.echo) emit monitorLine(QStringLiteral("无应答: ") + GetHEXString(p.frame));
    end(std::move(p), Outcome::NoReply, {});
}

Transaction::Pending Transaction::take()
{
    Pending p = std::move(*m_awaited);
    m_awaited.reset();
    m_deadline.stop();
    return p;
}

void Transaction::end(Pending p, Outcome outcome, const QByteArray &reply)
{
    sendNext();
    const Result r{outcome, p.code, p.frame, reply};
    emit finished(r);
    if (p.done) p.done(r);
}

void Transaction::sendNext()
{
    if (m_queue.empty() || m_awaited) return;
    if (!m_channel || !m_channel->PortOpen()) {
        cancel();
        return;
    }
    Pending p = std::move(m_queue.front());
    m_queue.pop_front();
    send(std::move(p));
}

void Transaction::echoReceived(const QByteArray &reply, bool exception)
{
    emit monitorLine(QStringLiteral("接收: \r\n") + GetHEXString(reply));
    if (exception) emit monitorLine(ExceptionLine(reply));
}
