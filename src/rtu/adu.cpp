/*
 * Wraps a PDU in station and CRC and unwraps it again; Unframe checks size and CRC before it
 * relies on Split, which checks neither.
 */
#include "rtu/adu.h"

#include "rtu/codec.h"

namespace Rtu {

QByteArray Frame(std::uint8_t station, const QByteArray &pdu)
{
    QByteArray f(1, static_cast<char>(station));
    f.append(pdu);
    return WithCRC(f);
}

std::optional<Adu> Unframe(const QByteArray &frame)
{
    if (frame.size() < 4 || !CheckCRC(frame, static_cast<int>(frame.size()))) return std::nullopt;
    return Split(frame);
}

Adu Split(const QByteArray &frame)
{
    Adu a;
    if (frame.isEmpty()) return a;
    a.station = static_cast<std::uint8_t>(frame[0]);
    // Without the clamp a one- or two-byte frame would give mid() a negative length, which means
    // "up to the end".
    a.pdu = frame.mid(1, std::max<qsizetype>(0, frame.size() - Overhead));
    return a;
}

} // namespace Rtu
