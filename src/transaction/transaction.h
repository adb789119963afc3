#pragma once
#include "channel/channel.h"
#include "rtu/match.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <optional>

// The request/reply cycle over one channel, for every window, kv7310ctl and code without either.
// One request on the wire awaits its reply at a time; further requests wait in order (at most
// QueueLimit). A reply ends the awaited request only when it answers it (see MatchReply); a leading
// copy of the request (a line that echoes) is dropped. When a reply is judged depends on the
// channel: on the window's polled line once its burst has ended and Timer1 (300 ms) has run out
// after it; on a stream as soon as it is whole. A request without such a reply within
// ReplyTimeoutMs of its write has none: "无应答". A write to station 00 awaits no answer.
//
// Use without a window (a trend recorder, say):
//     txn.submit(code, QByteArray::fromHex("010300280008"), [](const Transaction::Result &r) {
//         if (r.outcome == Transaction::Outcome::Replied) ... r.reply ... // the answer, CRC included
//     }, false); // false: not echoed in the monitor
// `code` is the caller's tag of the request, handed back with its result (a window decodes the
// reply under it).
class Transaction : public QObject
{
    Q_OBJECT
public:
    static constexpr int QueueLimit = 16;    // waiting requests, besides the awaited one
    static constexpr int ReplyDelayMs = 300; // Timer1
    static constexpr int ReplyMarginMs = 1000;

    enum class Outcome {
        Replied,   // answered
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
        Closed, // refused: no channel, or it is not open
        Paused, // refused: a scan has the channel
    };

    // What became of one request on the wire, for whoever keeps figures of the line.
    struct Record
    {
        enum class Kind {
            Replied,
            Exception, // `exceptionCode` says which
            NoReply,   // nothing came, or nothing but its echo
            BadCrc,    // bytes came, but no frame of them checked
            Short,     // bytes came, too few for any frame
            Foreign,   // whole frames came, none of them its answer
            Broadcast,
            Cancelled,
        };
        Kind kind = Kind::NoReply;
        int station = 0;
        QByteArray request;  // as written
        QByteArray reply;    // as judged, the echo stripped; empty when none
        qint64 sentAt = 0;   // the channel's clock (Channel::now), when it was written
        qint64 replyAt = -1; // when the last byte of its reply came; -1 without one
        int exceptionCode = 0;
        bool echoStripped = false;
    };

    // Whether the line hands back a copy of each request (an RS-485 adapter that hears itself),
    // as far as the answers on this channel have shown.
    enum class Echo { Unknown, Yes, No };

    explicit Transaction(QObject *parent = nullptr);
    ~Transaction() override;

    void setChannel(Channel *channel);
    Channel *channel() const { return m_channel; }

    // `request` is the station and the PDU, without CRC. `done` runs once when the request ends,
    // whatever the outcome, unless it was refused here. `echo` false keeps its frames out of the
    // monitor.
    Submitted submit(int code, const QByteArray &request, Done done = {}, bool echo = true);
    Submitted submit(int code, std::uint8_t station, const QByteArray &pdu, Done done = {}, bool echo = true);

    // The reply code a reply is taken under: the awaited request's, else the last request's;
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

    // What the module may take to answer, on top of the line's time (ReplyMarginMs unless set).
    void setReplyMarginMs(int ms) { m_marginMs = ms; }
    int replyMarginMs() const { return m_marginMs; }
    // The longest reply of `frame` as the channel carries it + Timer1 where the channel's bursts
    // are judged after it + the margin. A write to station 00 gets no answer: the next request
    // follows it after the time an answer would take to be judged (the channel's quiet + Timer1).
    int ReplyTimeoutMs(const QByteArray &frame) const;
    static bool IsBroadcast(const QByteArray &frame);
    Echo echo() const { return m_echo; }
    // On a stream, a module that missed its time-out may still answer, as late again at most:
    // until then no request goes to its station (0: to any). The channel's clock; 0 when none is owed.
    qint64 lateAnswersUntil() const;

signals:
    // The monitor's lines: "发送: " and "接收: " with the frame, the exception line, "无应答: ".
    void monitorLine(const QString &text);
    // A request answered: before the monitor shows the answer and before the next request goes
    // (a window's decoder fills its controls here).
    void replied(const Transaction::Result &result);
    // Every request that was sent and has ended.
    void finished(const Transaction::Result &result);
    // The same, as a record of the line.
    void recorded(const Transaction::Record &record);
    // Whole frames (or garbage a quiet line ended) that answer no request on the wire: late
    // answers, another master's traffic, noise.
    void stray(const QByteArray &bytes, qint64 at);

private:
    struct Pending
    {
        int code;
        QByteArray frame;
        Done done;
        bool echo;
        qint64 sentAt = 0;
        QByteArray wire; // as written: the frame, or its MBAP form on a Modbus TCP channel
    };
    // The channel frames with MBAP: requests go out under a transaction id, and an answer is
    // judged as the RTU frame of its unit and PDU once its header fits the awaited request.
    bool mbap() const;
    // An MBAP frame that came; false when it is no answer to the awaited request.
    bool takeMbap(const QByteArray &frame);
    void onBytes(const QByteArray &bytes, qint64 at);
    void onFrameEnded(qint64 at);
    void Timer1_Timer();
    // A burst of the polled line, judged whole.
    void ProcessReply();
    // A stream: judged as it grows; `ended` when the line has gone quiet.
    void judgeStream(bool ended);
    // The awaited request answered (or refused) by `m`.
    void credit(const ReplyMatch &m);
    void replyDeadline();
    void send(Pending p);
    // The awaited request, no longer awaited.
    Pending take();
    // The next request goes, then `p`'s outcome is told.
    void end(Pending p, Outcome outcome, const QByteArray &reply, Record record);
    void sendNext();
    void echoReceived(const QByteArray &reply, bool exception);
    void noteStray(const QByteArray &bytes);
    Record recordOf(const Pending &p) const;
    void clearReceived();
    // When the next request to `station` may go, for the late answers owed on its station.
    qint64 heldUntil(int station);

    QPointer<Channel> m_channel;
    QTimer m_timer1;
    QTimer m_deadline;
    QTimer m_hold;                     // the next request waits out a late answer
    std::map<int, qint64> m_lateUntil; // station -> until when its late answer may come
    bool m_deadlineExtended = false;
    std::optional<Pending> m_awaited;
    std::deque<Pending> m_queue;
    QByteArray m_received; // since the last judgement
    qint64 m_lastByteAt = -1;
    ReplyFit m_lastFit = ReplyFit::TooShort; // of the awaited request, so far
    QByteArray m_replyBytes;
    int m_code = 0;
    int m_marginMs = ReplyMarginMs;
    bool m_paused = false;
    Echo m_echo = Echo::Unknown;
    std::uint16_t m_transactionId = 0; // the awaited request's on a Modbus TCP channel
    QByteArray m_wireReply;            // the MBAP frame of the answer being judged
};

// A window's DataCase: reads the code a reply is decoded under, and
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
