/*
 * Decides how received bytes relate to the request just written. MatchReply first takes off a
 * leading echo, then Judge works from the outside in: size, CRC, station, and last the two PDUs,
 * which Pdu::Judge compares.
 */
#include "rtu/match.h"

#include "rtu/adu.h"
#include "rtu/codec.h"
#include "rtu/linetiming.h"
#include "rtu/pdu.h"

#include <cstdint>

namespace {

int ByteAt(const QByteArray &b, qsizetype i)
{
    return i < b.size() ? static_cast<std::uint8_t>(b[i]) : -1;
}

bool StationFits(const QByteArray &request, const QByteArray &reply)
{
    const int asked = ByteAt(request, 0);
    return asked == 0 || ByteAt(reply, 0) == asked;
}

ReplyFit Judge(const QByteArray &request, const QByteArray &reply)
{
    if (reply.size() < 2) return ReplyFit::TooShort;
    // The CRC is checked before the station because a garbled frame's station byte proves nothing:
    // such a frame has to count as BadCrc, not as Foreign.
    if (!CheckCRC(reply, static_cast<int>(reply.size()))) return ReplyFit::BadCrc;
    if (!StationFits(request, reply)) return ReplyFit::Foreign;
    // A frame too short to hold a function code between station and CRC fits no request.
    if (reply.size() < 4) return ReplyFit::Foreign;
    switch (Pdu::Judge(Rtu::Split(request).pdu, Rtu::Split(reply).pdu)) {
    case Pdu::Fit::Good:
        return ReplyFit::Good;
    case Pdu::Fit::Exception:
        return ReplyFit::Exception;
    case Pdu::Fit::Short:
    case Pdu::Fit::Foreign:
        break;
    }
    return ReplyFit::Foreign;
}

} // namespace

ReplyMatch MatchReply(const QByteArray &request, const QByteArray &received)
{
    ReplyMatch m;
    m.reply = received;
    if (!request.isEmpty() && received.startsWith(request)) {
        // For an 8-byte request of function 06, 8 equal bytes are kept as the answer. With 16
        // bytes, two copies, the first is dropped as echo and the second is judged.
        const bool ownAnswer = received.size() == request.size() && ByteAt(request, 1) == 0x06;
        if (!ownAnswer) {
            m.reply = received.mid(request.size());
            m.echoStripped = true;
            if (m.reply.isEmpty()) {
                // The line has been heard but no module yet, so this differs from TooShort, which
                // an empty rest would otherwise give.
                m.fit = ReplyFit::EchoOnly;
                return m;
            }
        }
    }
    m.fit = Judge(request, m.reply);
    return m;
}

int LongestReplySize(const QByteArray &request)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(request.constData());
    return LineTiming::LongestReplyBytes({bytes, static_cast<std::size_t>(request.size())});
}
