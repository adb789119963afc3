#include "rtu/reply.h"

#include "rtu/codec.h"
#include "rtu/numtext.h"

#include <cstdint>

ReplyKind ClassifyReply(const QByteArray &reply)
{
    if (reply.size() < 2) return ReplyKind::TooShort;
    if (!CheckCRC(reply, static_cast<int>(reply.size()))) return ReplyKind::BadCrc;
    if (static_cast<std::uint8_t>(reply[1]) & 0x80) return ReplyKind::Exception;
    return ReplyKind::Good;
}

QString ExceptionName(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("非法功能");
    case 2:
        return QStringLiteral("非法数据地址");
    case 3:
        return QStringLiteral("非法数据值");
    case 4:
        return QStringLiteral("从站设备故障");
    case 5:
        return QStringLiteral("确认");
    case 6:
        return QStringLiteral("从站设备忙");
    case 8:
        return QStringLiteral("存储奇偶性差错");
    case 0x0A:
        return QStringLiteral("不可用网关路径");
    case 0x0B:
        return QStringLiteral("网关目标设备响应失败");
    default:
        return QString();
    }
}

QString ExceptionLine(const QByteArray &reply)
{
    // Station, function, code and the CRC: the code is there only in a full five-byte answer.
    if (reply.size() >= 5) return ExceptionLine(static_cast<std::uint8_t>(reply[2]));
    return QStringLiteral("从站返回异常");
}

QString ExceptionLine(int code)
{
    const QString name = ExceptionName(code);
    return QStringLiteral("从站返回异常: ") + Hex2(code) +
           (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
}
