#pragma once
#include "transaction/dispatch.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

#include "serial/ccomm.h"

// The request/reply cycle over one channel, for every window and for code without one. One
// request on the wire awaits its reply at a time; further requests wait in order (at most
// QueueLimit). A reply is taken when the channel's burst has ended and Timer1 (300 ms) has run
// out after it; it ends the awaited request only when it answers it (see MatchReply), and is
// then decoded under the request's reply code by the decoder bound to that code. A request
// without such a reply within ReplyTimeoutMs of its write has none: "无应答". A write to
// station 00 awaits no answer.
//
// Use without a window (a trend recorder, say):
//     txn.submit(code, QByteArray::fromHex("010300280008"), [](const Transaction::Result &r) {
//         if (r.outcome == Transaction::Outcome::Replied) ... r.reply ... // the answer, CRC included
//     }, false); // false: not echoed in the monitor
// `code` may be one no window binds (its reply is then only handed to the callback).
class Transaction : public QObject
{
    Q_OBJECT
public:
    static constexpr int QueueLimit = 16;    // waiting requests, besides the awaited one
    static constexpr int ReplyDelayMs = 300; // Timer1
    static constexpr int ReplyMarginMs = 1000;

    enum class Outcome {
        Replied,   // answered; decoded when a decoder is bound to its code
        Exception, // the module refused it; `reply` is the exception answer
        NoReply,   // nothing that answers it came within the time-out
        Broadcast, // a write to station 00: carried out by every module, answered by none
        Cancelled, // dropped unsent or unanswered: the port closed, or a scan took the channel
    };
    struct Result
    {
        Outcome outcome;
        int code;
        QByteArray request; // the frame as written, CRC included
        QByteArray reply;   // the answer without any echo; empty unless Replied or Exception
    };
    using Done = std::function<void(const Result &)>;

    enum class Submitted {
        Sent,   // on the wire, awaiting its reply
        Queued, // behind the awaited request
        Full,   // refused: QueueLimit requests wait already
        Closed, // refused: no channel, or its port is not open
        Paused, // refused: a scan has the channel
    };

    explicit Transaction(QObject *parent = nullptr);
    ~Transaction() override;

    void setChannel(cComm *channel);
    cComm *channel() const { return m_channel; }

    // `request` without its CRC. `done` runs once when the request ends, whatever the outcome,
    // unless it was refused here. `echo` false keeps its frames out of the monitor.
    Submitted submit(int code, const QByteArray &request, Done done = {}, bool echo = true);

    // Decoders: a window binds its groups while it is open.
    ReplyDispatch &decoders() { return m_dispatch; }
    const ReplyDispatch &decoders() const { return m_dispatch; }

    // The reply code a reply is decoded under: the awaited request's, else the last request's;
    // -1 while a scan runs and after it until the next request. setCode replaces it.
    int code() const;
    void setCode(int code);

    // A scan borrows the channel and Timer1: while paused their events are left to it, and
    // whatever waited is dropped. The code stays -1 after resume until the next request.
    void pause();
    void resume();
    bool paused() const { return m_paused; }
    // Drops the awaited and the queued requests without a word (the port closed).
    void cancel();

    bool busy() const { return m_awaited.has_value(); }
    int queued() const { return int(m_queue.size()); }
    QTimer &Timer1() { return m_timer1; }
    // The last bytes taken from the channel, without a leading echo.
    const QByteArray &replyBytes() const { return m_replyBytes; }
    // Longest reply of `frame` on the line at the channel's settings + the idle gap + Timer1 +
    // ReplyMarginMs. A write to station 00 gets no answer: the next request follows it after the
    // idle gap + Timer1, as long as a window takes to judge an answer.
    int ReplyTimeoutMs(const QByteArray &frame) const;
    static bool IsBroadcast(const QByteArray &frame);

signals:
    // The monitor's lines: "发送: " and "接收: " with the frame, the exception line, "无应答: ".
    void monitorLine(const QString &text);
    // Every request that was sent and has ended, after its decoder ran.
    void finished(const Transaction::Result &result);

private:
    struct Pending
    {
        int code;
        QByteArray frame;
        Done done;
        bool echo;
    };
    void oComm_OnComm();
    void Timer1_Timer();
    void ProcessReply();
    void replyDeadline();
    void send(Pending p);
    // The awaited request, no longer awaited.
    Pending take();
    // The next request goes, then `p`'s outcome is told.
    void end(Pending p, Outcome outcome, const QByteArray &reply);
    void sendNext();
    void echoReceived(const QByteArray &reply, bool exception);

    QPointer<cComm> m_channel;
    ReplyDispatch m_dispatch;
    QTimer m_timer1;
    QTimer m_deadline;
    bool m_deadlineExtended = false;
    std::optional<Pending> m_awaited;
    std::deque<Pending> m_queue;
    QByteArray m_replyBytes;
    int m_code = 0;
    bool m_paused = false;
};

// A window's DataCase as the Parts name it: reads the code a reply is decoded under, and
// replaces it, as Transaction::code and setCode do.
class ReplyCode
{
public:
    explicit ReplyCode(Transaction &t) : m_t(t) {}
    ReplyCode(const ReplyCode &) = delete;
    operator int() const { return m_t.code(); }
    ReplyCode &operator=(int code)
    {
        m_t.setCode(code);
        return *this;
    }
    ReplyCode &operator=(const ReplyCode &) = delete;

private:
    Transaction &m_t;
};
