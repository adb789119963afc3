#pragma once
#include <cstdint>

// The values the module requires before it restarts (register 0025) or resets its communication
// settings (register 0109). The tool keeps them as settings with these defaults; the simulated
// module takes the same defaults from here, so the two cannot drift apart.
namespace Guards {
constexpr std::uint16_t DefaultRestart = 0x55AA;
constexpr std::uint16_t DefaultCommReset = 0xA55A;
} // namespace Guards
