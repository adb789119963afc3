#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// How the module tells where a request on its line ends: by the length its function gives, else
// by the line's silence, and whether its CRC holds. Its own code: the module shares no framing
// with the master it is tested against.
namespace kvsim {

// Anything longer is no request of this module: the line is flooded.
constexpr size_t MaxRequest = 512;

std::uint16_t crc16(const std::uint8_t *p, size_t n);
bool crcHolds(const std::uint8_t *p, size_t n);

// Length of a request whose function tells it once `rx` holds enough of it; 0 when only the
// line's silence can end it (functions the module does not know, a write of several whose byte
// count has not arrived yet).
size_t knownLength(const std::vector<std::uint8_t> &rx);

// True while the bytes so far cannot be a whole request yet: a lone station byte, a function whose
// length says more is due, a write of several whose byte count has not come.
bool moreDue(const std::vector<std::uint8_t> &rx);

} // namespace kvsim
