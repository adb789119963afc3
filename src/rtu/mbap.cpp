/*
 * Builds Modbus TCP frames, finds their ends in a byte stream and checks them against a request. A
 * receiver first asks CutFrame how many bytes form the next frame, then passes those to Check,
 * which releases the PDU only when every header field fits. Words travel high byte first.
 */
#include "rtu/mbap.h"

namespace Mbap {

namespace {

std::uint16_t wordAt(const QByteArray &b, int at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) << 8 |
                                      static_cast<std::uint8_t>(b[at + 1]));
}

void appendWord(QByteArray &b, std::uint16_t v)
{
    b.append(static_cast<char>(v >> 8)).append(static_cast<char>(v & 0xFF));
}

} // namespace

QByteArray Frame(std::uint16_t transaction, std::uint8_t unit, const QByteArray &pdu)
{
    QByteArray f;
    f.reserve(HeaderSize + pdu.size());
    appendWord(f, transaction);
    appendWord(f, 0);
    // The length field counts the unit id as well as the PDU: a 5-byte PDU is announced as 6.
    appendWord(f, static_cast<std::uint16_t>(pdu.size() + 1));
    f.append(static_cast<char>(unit));
    f.append(pdu);
    return f;
}

Cut CutFrame(const QByteArray &stream)
{
    // The length field is all a frame's end is known by: it is read once its six bytes are here.
    if (stream.size() < 6) return {};
    const int length = wordAt(stream, 4);
    // Judged before the size test, since a nonsensical length would otherwise leave the caller
    // waiting for bytes that may never come.
    if (length < MinLength || length > MaxLength) return {Cut::Unframeable, 0};
    const int size = 6 + length;
    if (stream.size() < size) return {};
    return {Cut::Whole, size};
}

Reply Check(const QByteArray &frame, std::uint16_t transaction, std::uint8_t unit)
{
    Reply r;
    // Too few bytes leave the default ShortHeader in place; past this point the header fields can
    // be read without further bounds checks.
    if (frame.size() < HeaderSize + 1) return r;
    r.transaction = wordAt(frame, 0);
    r.unit = static_cast<std::uint8_t>(frame[6]);
    const int length = wordAt(frame, 4);
    // The first mismatch decides, so a late answer from another unit is reported as
    // OtherTransaction, not UnitMismatch.
    if (length > MaxLength)
        r.fit = Fit::OverLong;
    else if (length != frame.size() - 6)
        r.fit = Fit::LengthMismatch;
    else if (wordAt(frame, 2) != 0)
        r.fit = Fit::WrongProtocol;
    else if (r.transaction != transaction)
        r.fit = Fit::OtherTransaction;
    else if (unit != 0 && r.unit != unit)
        r.fit = Fit::UnitMismatch;
    else
        r.fit = Fit::Good;
    if (r.fit == Fit::Good) r.pdu = frame.mid(HeaderSize);
    return r;
}

} // namespace Mbap
