/*
 * Builds, parses and judges Modbus PDUs: the function code and its data, without station, CRC or
 * TCP header. Read and Write make requests, and ParseRequest takes one apart; ReadReply and
 * ExceptionReply make the answers. On the asking side Judge decides whether a reply belongs to its
 * request, after which Words or ExceptionCode gets out what it carries. The functions keep no
 * state, and 16-bit words go high byte first throughout.
 */
#include "rtu/pdu.h"

#include <QCoreApplication>

#include <algorithm>

namespace Pdu {
namespace {

int byteAt(const QByteArray &b, qsizetype i)
{
    // -1 lies outside 0..255, so a missing byte cannot be mistaken for a real one in the
    // comparisons further down.
    return i >= 0 && i < b.size() ? static_cast<std::uint8_t>(b[i]) : -1;
}

int wordAt(const QByteArray &b, qsizetype i)
{
    // The test is on the second byte, so a word cut in half counts as missing.
    return i + 1 < b.size() ? byteAt(b, i) << 8 | byteAt(b, i + 1) : -1;
}

void appendWord(QByteArray &b, std::uint16_t w)
{
    b.append(static_cast<char>(w >> 8)).append(static_cast<char>(w & 0xFF));
}

} // namespace

QString ExceptionName(int code)
{
    switch (static_cast<Exception>(code)) {
    case Exception::IllegalFunction:
        return QCoreApplication::translate("Rtu", "非法功能");
    case Exception::IllegalAddress:
        return QCoreApplication::translate("Rtu", "非法数据地址");
    case Exception::IllegalValue:
        return QCoreApplication::translate("Rtu", "非法数据值");
    case Exception::DeviceFailure:
        return QCoreApplication::translate("Rtu", "从站设备故障");
    case Exception::Acknowledge:
        return QCoreApplication::translate("Rtu", "确认");
    case Exception::DeviceBusy:
        return QCoreApplication::translate("Rtu", "从站设备忙");
    case Exception::MemoryParity:
        return QCoreApplication::translate("Rtu", "存储奇偶性差错");
    case Exception::GatewayPath:
        return QCoreApplication::translate("Rtu", "不可用网关路径");
    case Exception::GatewayTarget:
        return QCoreApplication::translate("Rtu", "网关目标设备响应失败");
    }
    // A code outside the list has no name; callers get a null string and have to show the number
    // themselves if they want it seen.
    return QString();
}

QByteArray Read(std::uint8_t function, std::uint16_t address, std::uint16_t count)
{
    QByteArray p(1, static_cast<char>(function));
    appendWord(p, address);
    appendWord(p, count);
    return p;
}

QByteArray WriteSingle(std::uint16_t address, std::uint16_t value)
{
    QByteArray p(1, static_cast<char>(Fn::WriteSingle));
    appendWord(p, address);
    appendWord(p, value);
    return p;
}

QByteArray WriteMultiple(std::uint16_t address, std::span<const std::uint16_t> values)
{
    QByteArray p(1, static_cast<char>(Fn::WriteMultiple));
    appendWord(p, address);
    appendWord(p, static_cast<std::uint16_t>(values.size()));
    // The byte count has one byte, so values may hold at most 127 registers (254 bytes); keeping
    // to that is up to the caller.
    p.append(static_cast<char>(2 * values.size()));
    for (const std::uint16_t v : values)
        appendWord(p, v);
    return p;
}

QByteArray Write(std::uint16_t address, std::span<const std::uint16_t> values)
{
    // No values give an empty PDU, which a caller must not frame and send: there is no function
    // code in it.
    if (values.empty()) return {};
    return values.size() == 1 ? WriteSingle(address, values[0]) : WriteMultiple(address, values);
}

QByteArray ReadReply(std::uint8_t function, std::span<const std::uint16_t> words)
{
    QByteArray p(1, static_cast<char>(function));
    p.append(static_cast<char>(2 * words.size()));
    for (const std::uint16_t w : words)
        appendWord(p, w);
    return p;
}

QByteArray ExceptionReply(std::uint8_t function, std::uint8_t code)
{
    QByteArray p;
    // The top bit on the request's own function is what Judge and ExceptionCode recognise a
    // refusal by.
    p.append(static_cast<char>(function | Fn::ExceptionBit)).append(static_cast<char>(code));
    return p;
}

bool IsRead(std::uint8_t function)
{
    return function == Fn::ReadHolding || function == Fn::ReadInput;
}

bool IsWrite(std::uint8_t function)
{
    return function == Fn::WriteSingle || function == Fn::WriteMultiple;
}

std::optional<Request> ParseRequest(const QByteArray &pdu)
{
    // Function, address and one more word make five bytes, the least that the requests read here
    // have. With that settled, neither wordAt call below can return -1.
    if (pdu.size() < 5) return std::nullopt;
    Request r;
    r.function = static_cast<std::uint8_t>(pdu[0]);
    r.address = static_cast<std::uint16_t>(wordAt(pdu, 1));
    // The same two bytes mean the register count in a read or a multiple write, but the value
    // itself in a single write.
    const std::uint16_t second = static_cast<std::uint16_t>(wordAt(pdu, 3));
    if (IsRead(r.function)) {
        r.count = second;
        return r;
    }
    if (r.function == Fn::WriteSingle) {
        r.count = 1;
        r.values = {second};
        return r;
    }
    if (r.function != Fn::WriteMultiple) return std::nullopt;
    // Two registers need a byte count of 4 and a PDU of at least 10 bytes. Counts above 127 fail
    // too, as one byte cannot hold their double. Bytes after the last register are ignored.
    r.count = second;
    // The byte count must carry exactly the registers named, and the PDU hold them.
    if (byteAt(pdu, 5) != 2 * second || pdu.size() < 6 + 2 * qsizetype(second)) return std::nullopt;
    // Register data starts at byte 6, after function, address, count and byte count.
    for (int k = 0; k < second; ++k)
        r.values.push_back(static_cast<std::uint16_t>(wordAt(pdu, 6 + 2 * k)));
    return r;
}

Fit Judge(const QByteArray &requestPdu, const QByteArray &replyPdu)
{
    if (replyPdu.isEmpty() || requestPdu.isEmpty()) return Fit::Short;
    const int function = byteAt(requestPdu, 0);
    const int got = byteAt(replyPdu, 0);
    // The first condition matters for a request whose function already has the top bit set: OR-ing
    // the bit in changes nothing, and a reply with the same function would read as an exception.
    if (function < Fn::ExceptionBit && got == (function | Fn::ExceptionBit))
        return replyPdu.size() == 2 ? Fit::Exception : Fit::Foreign;
    if (got != function) return Fit::Foreign;
    const bool readable =
        (IsRead(std::uint8_t(function)) || IsWrite(std::uint8_t(function))) && requestPdu.size() >= 5;
    // For other functions, or a request too short to compare, the matching function code is all
    // that can be checked, so the reply passes on that alone.
    if (!readable) return Fit::Good;
    if (IsRead(std::uint8_t(function))) {
        // A read of 2 registers expects a byte count of 4 and a reply of exactly 6 bytes; an
        // answer to a read of another length is thus Foreign.
        const int bytes = 2 * wordAt(requestPdu, 3);
        return byteAt(replyPdu, 1) == bytes && replyPdu.size() == 2 + bytes ? Fit::Good : Fit::Foreign;
    }
    // 06 echoes address and value, 10 address and count: the first four data bytes either way.
    return replyPdu.size() == 5 && replyPdu.mid(1, 4) == requestPdu.mid(1, 4) ? Fit::Good : Fit::Foreign;
}

std::vector<std::uint16_t> Words(const QByteArray &replyPdu)
{
    std::vector<std::uint16_t> out;
    const int function = byteAt(replyPdu, 0);
    // An empty result stands for anything that is not a well-formed read reply. The words are not
    // held against a request, so Judge should have accepted the reply first.
    if (function < 0 || !IsRead(std::uint8_t(function))) return out;
    const int bytes = byteAt(replyPdu, 1);
    // Half a register or fewer bytes than announced yields nothing rather than a partial list.
    if (bytes < 0 || bytes % 2 != 0 || replyPdu.size() < 2 + bytes) return out;
    for (int k = 0; k < bytes / 2; ++k)
        out.push_back(static_cast<std::uint16_t>(wordAt(replyPdu, 2 + 2 * k)));
    return out;
}

int ExceptionCode(const QByteArray &replyPdu)
{
    // 0 means "no exception reply"; the test for exactly two bytes also makes sure the code read
    // next is there.
    if (replyPdu.size() != 2 || !(byteAt(replyPdu, 0) & Fn::ExceptionBit)) return 0;
    return byteAt(replyPdu, 1);
}

} // namespace Pdu
