#pragma once
#include <QByteArray>

// Whether a burst of received bytes answers the request just sent. Modbus RTU carries no
// transaction number, so a reply is credited to a request only by what it repeats of it: the
// station, the function, a read's byte count, a write's address and value or count.

enum class ReplyFit {
    EchoOnly,  // nothing but the line's copy of our own request: no reply yet
    TooShort,  // fewer than two bytes after any echo: nothing came
    BadCrc,    // garbled, or two replies taken together
    Foreign,   // a good frame, but not the answer to this request (a late reply to another one)
    Exception, // this request refused: its function with the top bit set, and an exception code
    Good,      // this request's answer
};

struct ReplyMatch
{
    ReplyFit fit = ReplyFit::TooShort;
    QByteArray reply; // the received bytes without the leading echo
    bool echoStripped = false;
};

// `request` is the frame as written, CRC included; `received` every byte collected since.
// A burst that begins with a copy of the request is a local echo (RS-485 adapters that hear
// themselves): the copy is dropped and the rest judged. A write of one register (06) is answered
// by a copy of itself, so a burst holding exactly one copy of such a request is its reply.
// The reply's station is the request's; any station answers a request sent to station 00, as
// this module answers those under its own address.
ReplyMatch MatchReply(const QByteArray &request, const QByteArray &received);

// The longest reply `request` can get, CRC included: 5 + 2 × registers for a read, 8 for a
// write, 5 (an exception) at the least; 256, the longest RTU frame, for a request it cannot read.
int LongestReplySize(const QByteArray &request);
