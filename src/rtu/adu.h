#pragma once
#include <QByteArray>
#include <cstdint>
#include <optional>

// The RTU application data unit: station, PDU, CRC-16 (low byte first). MBAP, the Modbus TCP
// header, frames the same PDU on a TCP line.
namespace Rtu {

constexpr std::uint8_t Broadcast = 0; // every module carries it out, none answers
constexpr int Overhead = 3;           // station and CRC around the PDU

QByteArray Frame(std::uint8_t station, const QByteArray &pdu);

struct Adu
{
    std::uint8_t station = 0;
    QByteArray pdu;
};
// A received frame taken apart; nullopt when it is shorter than station, function and CRC, or
// its CRC does not hold.
std::optional<Adu> Unframe(const QByteArray &frame);

// The station and PDU of a frame as written (CRC included), unchecked: our own request.
Adu Split(const QByteArray &frame);

} // namespace Rtu
