#include "registers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// The live values of the simulated module: its inputs drift slowly, and each reading is made of
// them as the module would measure it with the settings it has been given.

namespace kvsim {

using namespace RegMap::Reg;
namespace SensorCode = RegMap::SensorCode;

namespace {

// Fractions of the span beyond which a live-zero input counts as open or over range.
constexpr double OpenBelow = -0.125;
constexpr double OverAbove = 1.0625;
using RegMap::MarkOpen;
using RegMap::MarkOver;
constexpr std::uint16_t MarkFailed = RegMap::FailedReading;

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
constexpr double ModuleCelsius = 26.8;
constexpr double ModuleSwing = 0.3;

} // namespace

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
        const RegMap::AnalogRange *r = RegMap::AnalogRangeOf(stored(AnalogType.address + channel));
        return r && r->liveZeroCounts != 0 ? -r->lo / (r->hi - r->lo) : 0.0;
    }
    return m_fraction[channel] + AnalogSwing * wave(m_timeMs, AnalogPeriodS[static_cast<size_t>(channel)]);
}

std::uint32_t Registers::resistance(int channel) const
{
    const int type = stored(SensorType.address);
    const double t = temperature(channel);
    double ohm = 0;
    if (type == SensorCode::PT100 || type == SensorCode::RES)
        ohm = platinum(100, t);
    else if (type == SensorCode::PT1000)
        ohm = platinum(1000, t);
    else if (type == SensorCode::NTC)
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
    if (stored(SensorEnable.address + channel) == RegMap::Enables[0].value) return MarkFailed;
    const int type = stored(SensorType.address);
    const double t = temperature(channel);
    double reading = t;
    if (type == SensorCode::RES) // a plain resistance input shows ohms where the others show degrees
        reading = platinum(100, t);
    else if (type == SensorCode::NTC && stored(BValue.address) != 0 && stored(BValue.address) != NtcOwnB)
        reading = thermistorTemperature(thermistor(t, NtcOwnB),
                                        stored(BValue.address)); // told a wrong B, it reads off
    return word(std::lround(reading * 10) + asSigned(stored(Offset.address + channel)));
}

std::uint16_t Registers::physicalValue(int channel) const
{
    if (m_failed.count(5 + channel)) return MarkFailed;
    if (stored(AnalogEnable.address + channel) == RegMap::Enables[0].value) return MarkFailed;
    const double lo = asSigned(stored(Lower.address + channel));
    const double hi = asSigned(stored(Upper.address + channel));
    return word(std::lround(lo + fraction(channel) * (hi - lo)));
}

std::uint16_t Registers::rawAd(RegMap::AdLayout layout, int channel) const
{
    const RegMap::AnalogRange *r = RegMap::AnalogRangeOf(stored(AnalogType.address + channel));
    if (!r) return 0;
    const bool liveZero = r->liveZeroCounts != 0;
    const double f = fraction(channel);
    switch (layout) {
    case RegMap::AdLayout::Protocol1: // zero-based ranges offset by 32767, live-zero ranges as a fraction of
                                      // 65535
        return liveZero ? unsignedWord(f * 65535) : unsignedWord(32767 + f * 32768);
    case RegMap::AdLayout::Protocol2: // every range as a fraction of 65535
        return unsignedWord(f * 65535);
    case RegMap::AdLayout::Qorven: // signed: thousandths of the unit, or a fraction of the range's counts
                                   // with fault marks
        if (!liveZero) return word(std::lround(f * r->hi * 1000));
        if (f < OpenBelow) return MarkOpen;
        if (f > OverAbove) return MarkOver;
        return word(std::lround(f * r->liveZeroCounts));
    }
    return 0;
}

std::optional<std::uint16_t> Registers::liveValue(int function, int address) const
{
    if (function == 3) {
        const auto held = m_held.find(address);
        if (held != m_held.end()) return held->second;
    }
    // The element of `row` that holds `address`, -1 when the row does not.
    const auto element = [address](const RegMap::Row &row) {
        const int offset = address - row.address;
        return offset >= 0 && offset < row.count * row.width ? offset / row.width : -1;
    };
    using RegMap::AdLayout;
    if (const int i = element(RawAdP1); i >= 0)
        return rawAd(function == RawAdP2.readFunction ? AdLayout::Protocol2 : AdLayout::Protocol1, i);
    if (const int i = element(RawAdQorven); i >= 0) return rawAd(AdLayout::Qorven, i);
    if (address == ModuleTemp.address)
        return word(std::lround((ModuleCelsius + ModuleSwing * wave(m_timeMs, 120)) * 10));
    // CH1-CH4 the temperatures, CH5-CH8 the physical quantities of channels 1-4.
    if (const int i = element(Values); i >= 0) return i < 4 ? channelValue(i) : physicalValue(i - 4);
    if (const int i = element(Resistance); i >= 0) {
        const std::uint32_t ohm = resistance(i);
        const bool high = (address - Resistance.address) % 2 == 0;
        return static_cast<std::uint16_t>(high ? ohm >> 16 : ohm & 0xFFFF);
    }
    return std::nullopt;
}

} // namespace kvsim
