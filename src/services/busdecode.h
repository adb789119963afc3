#pragma once
#include "document/snapshot.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

// What a request and its reply mean by the register map, for a person reading the line: the
// traffic log, the monitor's decoding, kv7310ctl sniff. Registers the map does not hold are
// named by their address and shown as numbers.
namespace BusDecode {

// One register, or the pair of a 32-bit value, that a frame names.
struct Value
{
    std::optional<RegMap::Element> element;
    std::uint16_t address = 0;
    Document::Words words; // empty when the frame does not carry it (a read request)
};

// The registers of `count` from `address` for `function` (3 or 4 reads, 6 and 10 writes),
// with `words` spread over them as far as they go.
std::vector<Value> ValuesAt(int function, int address, int count, const Document::Words &words);

// "CH1", "offset1", "0x0100" for a register the map does not hold.
QString NameOf(const Value &v);
// The value as the window shows it ("25.3", "错误", "PT100"); a plain number off the map.
QString TextOf(const Value &v);

// What a request asks: "读 CH1~CH8", "写 offset1=0.5", "写 offset1~offset4", "功能 41".
QString RequestText(const QByteArray &requestPdu);
// What its reply says: "CH1=25.3 CH2=错误 …" for a read, the exception's line
// ("从站返回异常: 02 非法数据地址"), empty for a write's confirmation or a reply that fits not.
QString ReplyText(const QByteArray &requestPdu, const QByteArray &replyPdu);
// The registers as a JSON object by their stable names ("ch1": 25.3, "0x0100": 4660), from the
// reply's words for a read and the request's for a write; empty when there are none.
QJsonObject ValuesJson(const QByteArray &requestPdu, const QByteArray &replyPdu);

} // namespace BusDecode
