#pragma once
#include "rtu/framesplitter.h"
#include "services/busstats.h"

#include <QList>
#include <cstdint>
#include <optional>

// Pairs the frames a listener hears into transactions: each request with what came after it.
// A listener knows no master's time-out, so a request has no reply when the next request comes
// first or `replyTimeoutNs` have passed.
class BusPairing
{
public:
    using Frame = FrameSplitter::Frame;
    enum class Outcome {
        Replied,
        Exception, // the module refused it
        NoReply,
        BadCrc,    // what came after it makes no good frame
        Foreign,   // a good frame that does not answer it: another station's, another function's
        Broadcast, // a write to station 0, answered by none
        Stray,     // a reply, with no request awaiting it (late)
        Noise,     // bytes that make no frame, with no request awaiting
        Other,     // a good frame of a function without a length rule
    };
    struct Exchange
    {
        Outcome outcome = Outcome::NoReply;
        Frame request; // empty bytes for Stray, Noise and Other
        Frame reply;   // empty bytes when nothing came
        // From the end of the request to the end of its reply; -1 without both.
        std::int64_t replyNs = -1;
        // A frame of it came after less quiet than a request or reply must have.
        bool shortSilence = false;
    };

    BusPairing(std::int64_t replyTimeoutNs, std::int64_t minimumSilenceNs);

    void add(const Frame &frame);
    void idle(std::int64_t nowNs);
    std::int64_t deadline() const; // -1 while no request waits
    QList<Exchange> take();
    // A request still waiting ends without reply (the listener stops).
    void finish();

private:
    void end(Outcome outcome, const Frame *reply);
    bool tooShort(const Frame &f) const;

    std::int64_t m_timeoutNs;
    std::int64_t m_silenceNs;
    bool m_waiting = false;
    Frame m_request;
    QList<Exchange> m_done;
};

// A request heard on `port` as the statistics count it; nullopt for what is no request.
std::optional<BusStats::Event> StatsEvent(const BusPairing::Exchange &e, const QString &port);
