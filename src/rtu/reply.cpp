/*
 * Sorts a received RTU frame by kind and words exception answers for the user. ClassifyReply tests
 * length, then CRC, then the exception bit. The other functions read the code byte without
 * checking the CRC, so a frame should be classified first.
 */
#include "rtu/reply.h"

#include "rtu/codec.h"
#include "rtu/numtext.h"
#include "rtu/pdu.h"

#include <QCoreApplication>

#include <cstdint>

ReplyKind ClassifyReply(const QByteArray &reply)
{
    if (reply.size() < 2) return ReplyKind::TooShort;
    // The CRC is checked before the function byte, so a garbled frame whose top bit happens to be
    // set is not taken for a refusal.
    if (!CheckCRC(reply, static_cast<int>(reply.size()))) return ReplyKind::BadCrc;
    if (static_cast<std::uint8_t>(reply[1]) & 0x80) return ReplyKind::Exception;
    return ReplyKind::Good;
}

QString ExceptionLine(const QByteArray &reply)
{
    // Station, function, code and the CRC: the code is there only in a full five-byte answer.
    if (reply.size() >= 5) return ExceptionLine(static_cast<std::uint8_t>(reply[2]));
    return QCoreApplication::translate("Rtu", "从站返回异常");
}

bool IsGatewaySilence(const QByteArray &reply)
{
    if (reply.size() < 3 || !(static_cast<std::uint8_t>(reply[1]) & Pdu::Fn::ExceptionBit)) return false;
    const auto code = static_cast<Pdu::Exception>(reply[2]);
    return code == Pdu::Exception::GatewayPath || code == Pdu::Exception::GatewayTarget;
}

QString GatewaySilenceText(const QByteArray &reply)
{
    // A frame too short to hold a code is shown with code 0.
    const int code = reply.size() >= 3 ? static_cast<std::uint8_t>(reply[2]) : 0;
    return QCoreApplication::translate("Rtu", "模块无应答 (网关: %1 %2)")
        .arg(Hex2(code), Pdu::ExceptionName(code));
}

QString ExceptionLine(int code)
{
    const QString name = Pdu::ExceptionName(code);
    return QCoreApplication::translate("Rtu", "从站返回异常: ") + Hex2(code) +
           (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
}
