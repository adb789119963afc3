#include "rtu/match.h"

#include "rtu/codec.h"

#include <cstdint>

namespace {

constexpr int kMaxFrame = 256;

int ByteAt(const QByteArray &b, qsizetype i)
{
    return i < b.size() ? static_cast<std::uint8_t>(b[i]) : -1;
}

int WordAt(const QByteArray &b, qsizetype i)
{
    return i + 1 < b.size() ? ByteAt(b, i) << 8 | ByteAt(b, i + 1) : -1;
}

bool IsRead(int function)
{
    return function == 0x03 || function == 0x04;
}
bool IsWrite(int function)
{
    return function == 0x06 || function == 0x10;
}

// A read or write request long enough to hold its address and count (or value).
bool Readable(const QByteArray &request)
{
    const int f = ByteAt(request, 1);
    return (IsRead(f) || IsWrite(f)) && request.size() >= 8;
}

bool StationFits(const QByteArray &request, const QByteArray &reply)
{
    const int asked = ByteAt(request, 0);
    return asked == 0 || ByteAt(reply, 0) == asked;
}

ReplyFit Judge(const QByteArray &request, const QByteArray &reply)
{
    if (reply.size() < 2) return ReplyFit::TooShort;
    if (!CheckCRC(reply, static_cast<int>(reply.size()))) return ReplyFit::BadCrc;
    if (!StationFits(request, reply)) return ReplyFit::Foreign;
    const int function = ByteAt(request, 1);
    const int got = ByteAt(reply, 1);
    if (got == (function | 0x80) && function < 0x80)
        return reply.size() == 5 ? ReplyFit::Exception : ReplyFit::Foreign;
    if (got != function) return ReplyFit::Foreign;
    if (!Readable(request)) return ReplyFit::Good;
    if (IsRead(function)) {
        const int bytes = 2 * WordAt(request, 4);
        return ByteAt(reply, 2) == bytes && reply.size() == 5 + bytes ? ReplyFit::Good : ReplyFit::Foreign;
    }
    // 06 echoes address and value, 10 address and count: the first four data bytes either way.
    return reply.size() == 8 && reply.mid(2, 4) == request.mid(2, 4) ? ReplyFit::Good : ReplyFit::Foreign;
}

} // namespace

ReplyMatch MatchReply(const QByteArray &request, const QByteArray &received)
{
    ReplyMatch m;
    m.reply = received;
    if (!request.isEmpty() && received.startsWith(request)) {
        const bool ownAnswer = received.size() == request.size() && ByteAt(request, 1) == 0x06;
        if (!ownAnswer) {
            m.reply = received.mid(request.size());
            m.echoStripped = true;
            if (m.reply.isEmpty()) {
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
    if (!Readable(request)) return kMaxFrame;
    const int function = ByteAt(request, 1);
    if (IsRead(function)) {
        const int size = 5 + 2 * WordAt(request, 4);
        return size < kMaxFrame ? size : kMaxFrame;
    }
    return 8;
}
