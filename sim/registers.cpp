#include "registers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kvsim {

namespace {

// Codes 0 and 1 (300 and 600) are listed as unsupported and refused over the line; a module can
// still be powered up at them (--baud), so that the tool's lowest rates can be tried against it.
constexpr std::array<int, 12> BaudByCode = {300,   600,   1200,  2400,  4800,  9600,
                                            19200, 38400, 43000, 56000, 57600, 115200};

// Register addresses the logic refers to by name.
constexpr int RegRawAd = 0x0000, RegStatus = 0x0004, RegStation = 0x001E, RegBaud = 0x001F,
              RegModuleTemp = 0x0020, RegId = 0x0021, RegStop = 0x0022, RegParity = 0x0023,
              RegRestart = 0x0025, RegValues = 0x0028, RegUpper = 0x003C, RegLower = 0x0050,
              RegAnalogType = 0x00C8, RegSensorType = 0x00DC, RegCommReset = 0x0109, RegPort2Baud = 0x010B,
              RegPort2Stop = 0x010C, RegPort2Parity = 0x010D, RegFullScale = 0x017C, RegZero = 0x0180,
              RegRawAd3 = 0x0190, RegSensorEnable = 0x0258, RegOffset = 0x02F8, RegB = 0x05F0,
              RegResistance = 0x067C, RegAnalogEnable = 0x07D0;

constexpr int MaxReadCount = 125;
constexpr int MaxWriteCount = 123;

// An analog input range: its zero, its full scale, and the count the signed layout gives the
// span of a live-zero range (0: the zero-based ranges count thousandths of the unit instead).
struct Range
{
    int code;
    double lo;
    double hi;
    int span3;
};
constexpr std::array<Range, 6> Ranges = {{
    {analog::V0_5, 0, 5, 0},
    {analog::V1_5, 1, 5, 5000},
    {analog::V0_10, 0, 10, 0},
    {analog::V2_10, 2, 10, 10000},
    {analog::mA0_20, 0, 20, 0},
    {analog::mA4_20, 4, 20, 20000},
}};

const Range *rangeOf(int code)
{
    for (const Range &r : Ranges)
        if (r.code == code) return &r;
    return nullptr;
}

// Fractions of the span beyond which a live-zero input counts as open or over range.
constexpr double OpenBelow = -0.125;
constexpr double OverAbove = 1.0625;
constexpr std::uint16_t MarkOpen = 0x7FF0;
constexpr std::uint16_t MarkOver = 0x7FFF;
constexpr std::uint16_t MarkFailed = 0xF800;

std::uint16_t word(long v)
{
    return static_cast<std::uint16_t>(std::clamp(v, -32768L, 32767L) & 0xFFFF);
}
std::uint16_t unsignedWord(double v)
{
    return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L));
}
std::int16_t asSigned(std::uint16_t v)
{
    return static_cast<std::int16_t>(v);
}

// Platinum sensor by the Callendar-Van Dusen equation.
double platinum(double r0, double t)
{
    constexpr double A = 3.9083e-3, B = -5.775e-7, C = -4.183e-12;
    double r = 1 + A * t + B * t * t;
    if (t < 0) r += C * (t - 100) * t * t * t;
    return r0 * r;
}

// The NTC(1K) input: 1 kOhm at 25 degrees.
constexpr double NtcR25 = 1000.0;
constexpr double NtcT25 = 298.15;
// The B value of the thermistor on the simulated input, which the module's default matches.
constexpr double NtcOwnB = 3950.0;

double thermistor(double t, double b)
{
    return NtcR25 * std::exp(b * (1.0 / (t + 273.15) - 1.0 / NtcT25));
}
// What the module makes of a thermistor's resistance with the B value it is told.
double thermistorTemperature(double ohm, double b)
{
    return 1.0 / (1.0 / NtcT25 + std::log(ohm / NtcR25) / b) - 273.15;
}

double wave(std::int64_t ms, double periodS)
{
    return std::sin(2 * std::numbers::pi * static_cast<double>(ms) / (periodS * 1000.0));
}

constexpr std::array<double, 4> TempPeriodS = {60, 75, 90, 105};
constexpr std::array<double, 4> AnalogPeriodS = {50, 65, 80, 95};
constexpr double TempSwing = 0.5;     // degrees
constexpr double AnalogSwing = 0.002; // of the span
constexpr double ModuleTemp = 26.8;
constexpr double ModuleSwing = 0.3;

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

void Registers::setLine(const LineSettings &line)
{
    m_store[RegStation] = static_cast<std::uint16_t>(line.station);
    m_store[RegBaud] = static_cast<std::uint16_t>(line.baudCode);
    m_store[RegStop] = static_cast<std::uint16_t>(line.stopCode);
    m_store[RegParity] = static_cast<std::uint16_t>(line.parityCode);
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
            const LineSettings factory;
            m_store[RegStation] = static_cast<std::uint16_t>(factory.station);
            m_store[RegBaud] = static_cast<std::uint16_t>(factory.baudCode);
            m_store[RegStop] = static_cast<std::uint16_t>(factory.stopCode);
            m_store[RegParity] = static_cast<std::uint16_t>(factory.parityCode);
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

void Registers::setChannelFailed(int channel, bool failed)
{
    if (failed)
        m_failed.insert(channel);
    else
        m_failed.erase(channel);
}

void Registers::setTemperature(int channel, double celsius)
{
    if (channel >= 0 && channel < 4) m_temperature[channel] = celsius;
}

void Registers::setAnalogFraction(int channel, double fraction)
{
    if (channel >= 0 && channel < 4) m_fraction[channel] = fraction;
}

double Registers::temperature(int channel) const
{
    return m_temperature[channel] + TempSwing * wave(m_timeMs, TempPeriodS[static_cast<size_t>(channel)]);
}

double Registers::fraction(int channel) const
{
    // A broken wire leaves no signal at all: 0 V or 0 mA, below the live zero of a 1~5V or 4~20mA input.
    if (m_failed.count(5 + channel)) {
        const Range *r = rangeOf(stored(RegAnalogType + channel));
        return r && r->lo > 0 ? -r->lo / (r->hi - r->lo) : 0.0;
    }
    return m_fraction[channel] + AnalogSwing * wave(m_timeMs, AnalogPeriodS[static_cast<size_t>(channel)]);
}

std::uint32_t Registers::resistance(int channel) const
{
    const int type = stored(RegSensorType);
    const double t = temperature(channel);
    double ohm = 0;
    if (type == sensor::PT100 || type == sensor::RES)
        ohm = platinum(100, t);
    else if (type == sensor::PT1000)
        ohm = platinum(1000, t);
    else if (type == sensor::NTC)
        ohm = thermistor(t, NtcOwnB); // the sensor's own B: the register only changes the conversion
    else
        return 0;                                        // thermocouples have no resistance to show
    if (m_failed.count(1 + channel)) return 0xFFFFFFFFu; // open circuit
    return static_cast<std::uint32_t>(std::clamp(std::llround(ohm * 100), 0LL, 0xFFFFFFFFLL));
}

std::uint16_t Registers::channelValue(int channel) const
{
    if (m_failed.count(1 + channel)) return MarkFailed;
    // An input that is switched off has no reading: the module marks it like a failed one.
    if (stored(RegSensorEnable + channel) == 0) return MarkFailed;
    const int type = stored(RegSensorType);
    const double t = temperature(channel);
    double reading = t;
    if (type == sensor::RES) // a plain resistance input shows ohms where the others show degrees
        reading = platinum(100, t);
    else if (type == sensor::NTC && stored(RegB) != 0 && stored(RegB) != NtcOwnB)
        reading = thermistorTemperature(thermistor(t, NtcOwnB), stored(RegB)); // told a wrong B, it reads off
    return word(std::lround(reading * 10) + asSigned(stored(RegOffset + channel)));
}

std::uint16_t Registers::physicalValue(int channel) const
{
    if (m_failed.count(5 + channel)) return MarkFailed;
    if (stored(RegAnalogEnable + channel) == 0) return MarkFailed;
    const double lo = asSigned(stored(RegLower + channel));
    const double hi = asSigned(stored(RegUpper + channel));
    return word(std::lround(lo + fraction(channel) * (hi - lo)));
}

std::uint16_t Registers::rawAd(int layout, int channel) const
{
    const Range *r = rangeOf(stored(RegAnalogType + channel));
    if (!r) return 0;
    const bool liveZero = r->lo > 0;
    const double f = fraction(channel);
    switch (layout) {
    case 1: // zero-based ranges offset by 32767, live-zero ranges as a fraction of 65535
        return liveZero ? unsignedWord(f * 65535) : unsignedWord(32767 + f * 32768);
    case 2: // every range as a fraction of 65535
        return unsignedWord(f * 65535);
    default: // signed: thousandths of the unit, or a fraction of span3 with fault marks
        if (!liveZero) return word(std::lround(f * r->hi * 1000));
        if (f < OpenBelow) return MarkOpen;
        if (f > OverAbove) return MarkOver;
        return word(std::lround(f * r->span3));
    }
}

std::optional<std::uint16_t> Registers::liveValue(int function, int address) const
{
    if (function == 3) {
        const auto held = m_held.find(address);
        if (held != m_held.end()) return held->second;
    }
    if (address >= RegRawAd && address < RegRawAd + 4)
        return rawAd(function == 4 ? 2 : 1, address - RegRawAd);
    if (address >= RegRawAd3 && address < RegRawAd3 + 4) return rawAd(3, address - RegRawAd3);
    if (address == RegModuleTemp)
        return word(std::lround((ModuleTemp + ModuleSwing * wave(m_timeMs, 120)) * 10));
    if (address >= RegValues && address < RegValues + 4) return channelValue(address - RegValues);
    if (address >= RegValues + 4 && address < RegValues + 8) return physicalValue(address - RegValues - 4);
    if (address >= RegResistance && address < RegResistance + 8) {
        const std::uint32_t ohm = resistance((address - RegResistance) / 2);
        const bool high = (address - RegResistance) % 2 == 0;
        return static_cast<std::uint16_t>(high ? ohm >> 16 : ohm & 0xFFFF);
    }
    return std::nullopt;
}

} // namespace kvsim
