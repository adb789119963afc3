#pragma once
#include <QByteArray>
#include <QString>

// What a collected reply is, before any decoder sees it.
enum class ReplyKind {
    TooShort,  // fewer than two bytes: nothing came
    BadCrc,    // garbled, or two replies taken together
    Exception, // the module refused: function code with its top bit set
    Good,
};

ReplyKind ClassifyReply(const QByteArray &reply);

// The monitor line that explains an exception reply: "从站返回异常: 02 非法数据地址".
QString ExceptionLine(const QByteArray &reply);
// The same line for an exception code alone.
QString ExceptionLine(int code);
// An exception answer 0A or 0B: a gateway's word that the module did not answer, its silence
// rather than a refusal. `reply` is an RTU frame (station, function, code, CRC).
bool IsGatewaySilence(const QByteArray &reply);
// Such an answer as the user reads it: "模块无应答 (网关: 0B 网关目标设备响应失败)".
QString GatewaySilenceText(const QByteArray &reply);
