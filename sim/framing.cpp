#include "framing.h"

namespace kvsim {

std::uint16_t crc16(const std::uint8_t *p, size_t n)
{
    std::uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

size_t knownLength(const std::vector<std::uint8_t> &rx)
{
    if (rx.size() < 2) return 0;
    switch (rx[1]) {
    case 3:
    case 4:
    case 6:
        return 8;
    case 0x10:
        return rx.size() >= 7 ? 9 + size_t(rx[6]) : 0;
    default:
        return 0;
    }
}

bool moreDue(const std::vector<std::uint8_t> &rx)
{
    if (rx.size() < 2) return true;
    const size_t length = knownLength(rx);
    return length ? rx.size() < length : rx[1] == 0x10 && rx.size() < 7;
}

bool crcHolds(const std::uint8_t *p, size_t n)
{
    return n >= 4 && crc16(p, n - 2) == (p[n - 2] | p[n - 1] << 8);
}

} // namespace kvsim
