/*
 * Holds the simulated module's registers and decides what a master may read or write. find()
 * classes an address by its row in the register map, and read(), write() and set() act on that
 * class. The line settings in m_store are kept apart from those in use in m_active, and
 * applyStored() carries them over. A master's change of station or baud rate therefore waits for a
 * restart or reset command, whose WriteResult asks the caller to apply it after the reply.
 */
#include "registers.h"

#include <algorithm>

namespace kvsim {

using namespace RegMap::Reg;

namespace {

// Both limits keep a message within the 253-byte PDU: a read reply takes 2 + 125 * 2 = 252 bytes,
// a write request 6 + 123 * 2 = 252.
constexpr int MaxReadCount = 125;
constexpr int MaxWriteCount = 123;

} // namespace

LineTiming::Line timing(const LineSettings &line)
{
    return LineTiming::FromCodes(line.baudCode, line.parityCode, line.stopCode);
}

// Looks among the rows for function 3 first, then among those under function 0. Identity and spare
// rows come back as Constant, which write() refuses but set() may change.
std::optional<Registers::Desc> Registers::find(int address)
{
    const RegMap::Row *row = RegMap::RowAt(address, 3);
    if (!row) row = RegMap::RowAt(address, 0); // restart and communication reset
    if (!row) return std::nullopt;
    switch (row->kind) {
    case RegMap::Kind::Live:
        return Desc{Kind::Live, row};
    case RegMap::Kind::Identity:
    case RegMap::Kind::Spare:
        return Desc{Kind::Constant, row};
    case RegMap::Kind::Command:
        return Desc{Kind::Command, row};
    default:
        return Desc{Kind::Config, row};
    }
}

// A code of the row's list within its range; a number within the row's range.
bool Registers::valueAllowed(const RegMap::Row &row, std::uint16_t v)
{
    if (row.scale == RegMap::Scale::Code) return RegMap::CodeOf(row, v) && v >= row.min && v <= row.max;
    // Unless the row is unsigned, the register is taken as two's complement: 0xFFFB is -5, or -0.5
    // in a row of tenths. The small margin below keeps a value right at a limit from failing
    // through rounding.
    const double value = row.scale == RegMap::Scale::Unsigned ? v : static_cast<std::int16_t>(v);
    const double units = row.scale == RegMap::Scale::Tenths ? value / 10 : value;
    return units >= row.min - 1e-9 && units <= row.max + 1e-9;
}

Registers::Registers() : m_temperature{25.3, 24.8, 25.6, 25.1}, m_fraction{0.25, 0.5, 0.75, 0.4}
{
    // A register left out here reads as 0, since stored() returns 0 for a missing entry.
    for (int i = 0; i < 4; ++i) {
        m_store[Upper.address + i] = 1000;
        m_store[Lower.address + i] = 0;
        m_store[AnalogType.address + i] = RegMap::AnalogCode::mA4_20;
        m_store[FullScale.address + i] = 0;
        m_store[Spare.address + i] = 0;
        m_store[SensorEnable.address + i] = RegMap::Enables[1].value;
        m_store[Offset.address + i] = 0;
        m_store[AnalogEnable.address + i] = RegMap::Enables[1].value;
    }
    m_store[Status.address] = 0;
    m_store[Id.address] = 0x5A4D;
    m_store[SensorType.address] = RegMap::SensorCode::PT100;
    const LineSettings factory;
    m_store[Port2Baud.address] = static_cast<std::uint16_t>(factory.baudCode);
    m_store[Port2StopBits.address] = static_cast<std::uint16_t>(factory.stopCode);
    m_store[Port2Parity.address] = static_cast<std::uint16_t>(factory.parityCode);
    m_store[BValue.address] = 3950;
    // Also runs applyStored(), which fills m_active; the assignments above touch m_store alone.
    setLine(LineSettings{});
}

// Keeps two clocks: m_uptimeMs runs on during a freeze while m_timeMs stands still, then jumps to
// the current time at the first call after it. The reset window is stamped from the uptime, so a
// freeze does not falsify its start.
void Registers::setTimeMs(std::int64_t ms)
{
    m_uptimeMs = ms;
    if (!m_frozen) m_timeMs = ms;
}

std::uint16_t Registers::stored(int address) const
{
    const auto it = m_store.find(address);
    return it == m_store.end() ? 0 : it->second;
}

LineSettings Registers::stored() const
{
    return {stored(Station.address), stored(Baud.address), stored(StopBits.address), stored(Parity.address)};
}

void Registers::applyStored()
{
    // A setting the module cannot run with (only reachable through set()) falls back to its default.
    const LineSettings s = stored();
    const LineSettings d;
    // The settings are checked one by one, so an unlisted stop code falls back alone and a good
    // station or baud rate beside it is kept.
    m_active.station = valueAllowed(*find(Station.address)->row, static_cast<std::uint16_t>(s.station))
                           ? s.station
                           : d.station;
    m_active.baudCode = RegMap::RateOf(s.baudCode) != 0 ? s.baudCode : d.baudCode;
    const auto listed = [](const RegMap::Row &row, int code) {
        return RegMap::CodeOf(row, static_cast<std::uint16_t>(code)) != nullptr;
    };
    m_active.stopCode = listed(StopBits, s.stopCode) ? s.stopCode : d.stopCode;
    m_active.parityCode = listed(Parity, s.parityCode) ? s.parityCode : d.parityCode;
    ++m_lineGeneration;
}

void Registers::restart()
{
    applyStored();
    // Starts the reset window anew, which applyStored() alone does not do.
    m_armedAtMs = m_uptimeMs;
}

void Registers::storeLine(const LineSettings &line)
{
    m_store[Station.address] = static_cast<std::uint16_t>(line.station);
    m_store[Baud.address] = static_cast<std::uint16_t>(line.baudCode);
    m_store[StopBits.address] = static_cast<std::uint16_t>(line.stopCode);
    m_store[Parity.address] = static_cast<std::uint16_t>(line.parityCode);
}

void Registers::setLine(const LineSettings &line)
{
    storeLine(line);
    applyStored();
}

// Collects the values aside and moves them to `out` at the end, so a refused read leaves `out`
// untouched. One unmapped address refuses the whole range.
Exception Registers::read(int function, int address, int count, std::vector<std::uint16_t> &out) const
{
    if (function != 3 && function != 4) return Exception::IllegalFunction;
    if (count < 1 || count > MaxReadCount) return Exception::IllegalValue;
    std::vector<std::uint16_t> values;
    values.reserve(static_cast<size_t>(count));
    for (int a = address; a < address + count; ++a) {
        // Function 04 reaches only the raw AD values, in their second layout.
        if (function == 4 && (a < RawAdP2.address || a >= RawAdP2.address + RawAdP2.count))
            return Exception::IllegalAddress;
        const std::optional<Desc> d = find(a);
        if (!d) return Exception::IllegalAddress;
        if (function == 4) {
            values.push_back(rawAd(RegMap::AdLayout::Protocol2, a - RawAdP2.address));
            continue;
        }
        switch (d->kind) {
        case Kind::Config:
        case Kind::Constant:
            values.push_back(stored(a));
            break;
        case Kind::Command:
            values.push_back(0);
            break;
        case Kind::Live:
            values.push_back(*liveValue(function, a));
            break;
        }
    }
    out = std::move(values);
    return Exception::None;
}

// Works in passes: addresses, values, reset window, then storing. A block with a bad value first
// and a read-only register second therefore reports IllegalAddress, not IllegalValue.
Registers::WriteResult Registers::write(int address, std::span<const std::uint16_t> values)
{
    WriteResult result;
    if (values.empty() || values.size() > MaxWriteCount) {
        result.error = Exception::IllegalValue;
        return result;
    }
    // Check everything first: a refused write changes nothing.
    for (size_t i = 0; i < values.size(); ++i) {
        const std::optional<Desc> d = find(address + static_cast<int>(i));
        if (!d || d->kind == Kind::Live || d->kind == Kind::Constant) {
            result.error = Exception::IllegalAddress;
            return result;
        }
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const int a = address + static_cast<int>(i);
        const std::optional<Desc> d = find(a);
        // A command register accepts just its guard value. A command other than restart counts as
        // the communication reset, here and in the storing pass, so a new command row needs its
        // own branch in both.
        const bool refused = d->kind == Kind::Config
                                 ? !valueAllowed(*d->row, values[i])
                                 : values[i] != (a == Restart.address ? RestartGuard : CommResetGuard);
        if (refused) {
            result.error = Exception::IllegalValue;
            return result;
        }
    }
    // The module keeps quiet about a reset once its window after power-up has closed.
    const bool resetsLine =
        address <= CommReset.address && CommReset.address < address + static_cast<int>(values.size());
    // Tested before anything is stored, so settings written in one block with a late reset are
    // dropped too.
    if (resetsLine && !resetWindowOpen()) {
        result.unanswered = true;
        return result;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const int a = address + static_cast<int>(i);
        const std::optional<Desc> d = find(a);
        if (d->kind == Kind::Config) {
            m_store[a] = values[i];
        } else if (a == Restart.address) {
            // The module restarts as its answer goes out: the reset window counts from here.
            m_armedAtMs = m_uptimeMs;
            // m_active stays as it is until the caller has sent the reply, which thus still leaves
            // with the settings the master used.
            result.applyLineAfterReply = true;
        } else { // the reset of the communication settings
            storeLine(LineSettings{});
            result.applyLineAfterReply = true;
        }
    }
    return result;
}

bool Registers::isMapped(int address) const
{
    return find(address).has_value();
}

// Skips valueAllowed() and the reset window, so it can store what a master could not. A live
// register's value goes to m_held, where release() removes it. Line settings placed here wait in
// m_store for applyStored().
bool Registers::set(int address, std::uint16_t value)
{
    const std::optional<Desc> d = find(address);
    if (!d || d->kind == Kind::Command) return false;
    if (d->kind == Kind::Live)
        m_held[address] = value;
    else
        m_store[address] = value;
    return true;
}

// True for a mapped address even when nothing is held, as erasing a missing key does nothing.
// Values in m_store stay.
bool Registers::release(int address)
{
    if (!isMapped(address)) return false;
    m_held.erase(address);
    return true;
}

// Goes through read() with function 3, so it shows what a master would see: 0 for a command,
// nullopt for an unmapped address.
std::optional<std::uint16_t> Registers::get(int address) const
{
    std::vector<std::uint16_t> v;
    if (read(3, address, 1, v) != Exception::None) return std::nullopt;
    return v.front();
}

} // namespace kvsim
