#pragma once
#include "control.h"
#include "registers.h"

#include <QtGlobal>

#include <cstdint>
#include <span>
#include <vector>

// One register read or written at a time, as the simulated module's tests ask for them.
namespace simtest {

inline std::uint16_t readOne(const kvsim::Registers &regs, int function, int address)
{
    std::vector<std::uint16_t> v;
    if (regs.read(function, address, 1, v) != kvsim::Exception::None) return 0xDEAD;
    return v.front();
}

inline kvsim::Exception writeOne(kvsim::Registers &regs, int address, int value)
{
    const std::uint16_t v = static_cast<std::uint16_t>(value);
    return regs.write(address, std::span(&v, 1)).error;
}

// A channel's resistance: two registers, high word first.
inline qint64 resistanceOf(const kvsim::Registers &regs, int channel)
{
    return qint64(readOne(regs, 3, 0x067C + 2 * channel)) << 16 | readOne(regs, 3, 0x067D + 2 * channel);
}

} // namespace simtest
