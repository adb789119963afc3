#pragma once
#include <QByteArray>
#include <cstdint>

// The Modbus TCP application data unit: the MBAP header (transaction id, protocol id 0, the
// length of what follows it, the unit id) and the PDU; no CRC, TCP checks the bytes.
namespace Mbap {

constexpr int HeaderSize = 7;
constexpr int MinLength = 2;   // unit id and a function code
constexpr int MaxLength = 254; // unit id and the longest PDU (253)

// `pdu` behind a header with `transaction` and `unit`.
QByteArray Frame(std::uint16_t transaction, std::uint8_t unit, const QByteArray &pdu);

// How many bytes at the start of `stream` (what a connection delivered) make the next frame.
struct Cut
{
    enum Kind {
        Incomplete,  // the header or the frame it announces has not all come yet
        Whole,       // `size` bytes are one frame
        Unframeable, // its length field is outside MinLength..MaxLength: where the next frame
                     // begins cannot be told, the connection has to be given up
    } kind = Incomplete;
    int size = 0;
};
Cut CutFrame(const QByteArray &stream);

// A received frame judged against the request it should answer.
enum class Fit {
    Good,
    ShortHeader,      // fewer bytes than a header and a function code
    OverLong,         // its length field is beyond MaxLength
    LengthMismatch,   // its length field does not give the bytes it has
    WrongProtocol,    // protocol id not 0: no Modbus
    OtherTransaction, // the answer to another request (a late one)
    UnitMismatch,     // another unit's answer; a request to unit 0 takes any unit's
};
struct Reply
{
    Fit fit = Fit::ShortHeader;
    std::uint16_t transaction = 0;
    std::uint8_t unit = 0;
    QByteArray pdu; // with Good only
};
Reply Check(const QByteArray &frame, std::uint16_t transaction, std::uint8_t unit);

} // namespace Mbap
