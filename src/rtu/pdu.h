#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The protocol data unit of the functions the module serves: the function code and its data,
// the same on every line (RTU adds station and CRC around it, MBAP its header). Replies are
// judged here against the request's PDU, whatever carried them.
namespace Pdu {

namespace Fn {
constexpr std::uint8_t ReadHolding = 0x03;
constexpr std::uint8_t ReadInput = 0x04;
constexpr std::uint8_t WriteSingle = 0x06;
constexpr std::uint8_t WriteMultiple = 0x10;
constexpr std::uint8_t ExceptionBit = 0x80;
} // namespace Fn

// The Modbus exception codes a reply can carry.
enum class Exception : std::uint8_t {
    IllegalFunction = 0x01,
    IllegalAddress = 0x02,
    IllegalValue = 0x03,
    DeviceFailure = 0x04,
    Acknowledge = 0x05,
    DeviceBusy = 0x06,
    MemoryParity = 0x08,
    GatewayPath = 0x0A,
    GatewayTarget = 0x0B,
};
// The Modbus name of an exception code ("非法数据地址"); empty for codes without one.
QString ExceptionName(int code);

constexpr int MaxReadCount = 125;  // registers one read may ask for
constexpr int MaxWriteCount = 123; // registers one write of 10 may carry

// Requests. A read's count and a write's values are not bounded here: the caller's map is.
QByteArray Read(std::uint8_t function, std::uint16_t address, std::uint16_t count);
QByteArray WriteSingle(std::uint16_t address, std::uint16_t value);
QByteArray WriteMultiple(std::uint16_t address, std::span<const std::uint16_t> values);
// 06 for one value, 10 for more; empty for none.
QByteArray Write(std::uint16_t address, std::span<const std::uint16_t> values);

// Replies, as a module gives them (for simulated peers in tests and for benches).
QByteArray ReadReply(std::uint8_t function, std::span<const std::uint16_t> words);
QByteArray ExceptionReply(std::uint8_t function, std::uint8_t code);

// A request taken apart; nullopt when it is none of 03/04/06/10 or its data are short.
struct Request
{
    std::uint8_t function = 0;
    std::uint16_t address = 0;
    std::uint16_t count = 0;           // registers read or written
    std::vector<std::uint16_t> values; // what a write carries
};
std::optional<Request> ParseRequest(const QByteArray &pdu);

bool IsRead(std::uint8_t function);
bool IsWrite(std::uint8_t function);

// How a reply PDU stands to the request PDU it came after.
enum class Fit {
    Short,     // not even a function code
    Foreign,   // well formed, but not the answer to this request
    Exception, // this request refused: its function with the top bit set, and a code
    Good,      // this request's answer
};
Fit Judge(const QByteArray &requestPdu, const QByteArray &replyPdu);

// The registers of a read's good reply; empty when `replyPdu` holds none.
std::vector<std::uint16_t> Words(const QByteArray &replyPdu);
// The exception code of an exception reply; 0 when there is none.
int ExceptionCode(const QByteArray &replyPdu);

} // namespace Pdu
