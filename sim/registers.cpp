#include "registers.h"
#include "regaddr.h"

#include <algorithm>
#include <array>

namespace kvsim {

using namespace reg;

namespace {

// Codes 0 and 1 (300 and 600) are listed as unsupported and refused over the line; a module can
// still be powered up at them (--baud), so that the tool's lowest rates can be tried against it.
constexpr std::array<int, 12> BaudByCode = {300,   600,   1200,  2400,  4800,  9600,
                                            19200, 38400, 43000, 56000, 57600, 115200};

constexpr int MaxReadCount = 125;
constexpr int MaxWriteCount = 123;

} // namespace

int baudForCode(int code)
{
    return code >= 0 && code < static_cast<int>(BaudByCode.size()) ? BaudByCode[static_cast<size_t>(code)]
                                                                   : 0;
}

int codeForBaud(int baud)
{
    for (size_t i = 0; i < BaudByCode.size(); ++i)
        if (baud != 0 && BaudByCode[i] == baud) return static_cast<int>(i);
    return -1;
}

double bitsPerChar(const LineSettings &line)
{
    const double stop = line.stopCode == 1 ? 1.5 : line.stopCode == 2 ? 2.0 : 1.0;
    return 1 + 8 + (line.parityCode != 0 ? 1 : 0) + stop;
}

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
    const double value = row.scale == RegMap::Scale::Unsigned ? v : static_cast<std::int16_t>(v);
    const double units = row.scale == RegMap::Scale::Tenths ? value / 10 : value;
    return units >= row.min - 1e-9 && units <= row.max + 1e-9;
}

Registers::Registers() : m_temperature{25.3, 24.8, 25.6, 25.1}, m_fraction{0.25, 0.5, 0.75, 0.4}
{
    for (int i = 0; i < 4; ++i) {
        m_store[RegUpper + i] = 1000;
        m_store[RegLower + i] = 0;
        m_store[RegAnalogType + i] = analog::mA4_20;
        m_store[RegFullScale + i] = 0;
        m_store[RegZero + i] = 0;
        m_store[RegSensorEnable + i] = 1;
        m_store[RegOffset + i] = 0;
        m_store[RegAnalogEnable + i] = 1;
    }
    m_store[RegStatus] = 0;
    m_store[RegId] = 0x5A4D;
    m_store[RegSensorType] = sensor::PT100;
    m_store[RegPort2Baud] = 5;
    m_store[RegPort2Stop] = 0;
    m_store[RegPort2Parity] = 0;
    m_store[RegB] = 3950;
    setLine(LineSettings{});
}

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
    return {stored(RegStation), stored(RegBaud), stored(RegStop), stored(RegParity)};
}

void Registers::applyStored()
{
    // A setting the module cannot run with (only reachable through set()) falls back to its default.
    const LineSettings s = stored();
    const LineSettings d;
    m_active.station =
        valueAllowed(*find(RegStation)->row, static_cast<std::uint16_t>(s.station)) ? s.station : d.station;
    m_active.baudCode = baudForCode(s.baudCode) != 0 ? s.baudCode : d.baudCode;
    m_active.stopCode = s.stopCode <= 2 ? s.stopCode : d.stopCode;
    m_active.parityCode = s.parityCode <= 2 ? s.parityCode : d.parityCode;
    ++m_lineGeneration;
}

void Registers::restart()
{
    applyStored();
    m_armedAtMs = m_uptimeMs;
}

void Registers::storeLine(const LineSettings &line)
{
    m_store[RegStation] = static_cast<std::uint16_t>(line.station);
    m_store[RegBaud] = static_cast<std::uint16_t>(line.baudCode);
    m_store[RegStop] = static_cast<std::uint16_t>(line.stopCode);
    m_store[RegParity] = static_cast<std::uint16_t>(line.parityCode);
}

void Registers::setLine(const LineSettings &line)
{
    storeLine(line);
    applyStored();
}

Exception Registers::read(int function, int address, int count, std::vector<std::uint16_t> &out) const
{
    if (function != 3 && function != 4) return Exception::IllegalFunction;
    if (count < 1 || count > MaxReadCount) return Exception::IllegalValue;
    std::vector<std::uint16_t> values;
    values.reserve(static_cast<size_t>(count));
    for (int a = address; a < address + count; ++a) {
        // Function 04 reaches only the raw AD values, in their second layout.
        if (function == 4 && (a < RegRawAd || a > RegRawAd + 3)) return Exception::IllegalAddress;
        const std::optional<Desc> d = find(a);
        if (!d) return Exception::IllegalAddress;
        if (function == 4) {
            values.push_back(rawAd(2, a - RegRawAd));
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
        const bool refused = d->kind == Kind::Config
                                 ? !valueAllowed(*d->row, values[i])
                                 : values[i] != (a == RegRestart ? RestartGuard : CommResetGuard);
        if (refused) {
            result.error = Exception::IllegalValue;
            return result;
        }
    }
    // The module keeps quiet about a reset once its window after power-up has closed.
    const bool resetsLine =
        address <= RegCommReset && RegCommReset < address + static_cast<int>(values.size());
    if (resetsLine && !resetWindowOpen()) {
        result.unanswered = true;
        return result;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const int a = address + static_cast<int>(i);
        const std::optional<Desc> d = find(a);
        if (d->kind == Kind::Config) {
            m_store[a] = values[i];
        } else if (a == RegRestart) {
            // The module restarts as its answer goes out: the reset window counts from here.
            m_armedAtMs = m_uptimeMs;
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

bool Registers::release(int address)
{
    if (!isMapped(address)) return false;
    m_held.erase(address);
    return true;
}

std::optional<std::uint16_t> Registers::get(int address) const
{
    std::vector<std::uint16_t> v;
    if (read(3, address, 1, v) != Exception::None) return std::nullopt;
    return v.front();
}

} // namespace kvsim
