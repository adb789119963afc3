/*
 * Turns line settings into times and bounds the size of a reply. FromCodes maps the module's codes
 * to a Line through RegMap's tables; the character time then follows from its bits and baud, and
 * frame, silence and reply times are multiples of it, except for the fixed silences at fast rates.
 * The rate lists are built at compile time from RegMap's baud table and follow its changes.
 */
#include "rtu/linetiming.h"

#include "regmap/regmap.h"

#include <algorithm>
#include <array>

namespace LineTiming {
namespace {

constexpr int FastBaud = 19200; // above it the silences are fixed times
constexpr int PcCannotOpen = 43000;

template <bool pcOnly> constexpr auto ratesOf()
{
    // The array's size is part of its type, so the table is walked once to count and once to fill.
    // Both walks need the same condition, or the array is overrun or ends in zeros.
    constexpr auto count = [] {
        std::size_t n = 0;
        for (const RegMap::Code &c : RegMap::BaudRates)
            if (!pcOnly || static_cast<int>(c.line) != PcCannotOpen) ++n;
        return n;
    }();
    std::array<int, count> out{};
    std::size_t i = 0;
    for (const RegMap::Code &c : RegMap::BaudRates)
        if (!pcOnly || static_cast<int>(c.line) != PcCannotOpen) out[i++] = static_cast<int>(c.line);
    return out;
}

constexpr auto kLineRates = ratesOf<false>();
constexpr auto kPcRates = ratesOf<true>();

int wordAt(std::span<const std::uint8_t> b, std::size_t at)
{
    return b[at] << 8 | b[at + 1];
}

} // namespace

Line FromCodes(int baudCode, int parityCode, int stopCode)
{
    Line line;
    if (const int rate = RegMap::RateOf(baudCode); rate > 0) line.baud = rate;
    line.parity = parityCode != RegMap::ParityCode::None;
    for (const RegMap::Code &c : RegMap::StopBits)
        if (c.value == stopCode) line.stopBits = c.line;
    return line;
}

double CharBits(const Line &line)
{
    return 1 + 8 + (line.parity ? 1 : 0) + line.stopBits;
}

double CharUs(const Line &line)
{
    // The lower limit of 1 avoids a division by zero. At 9600 baud without parity and with one
    // stop bit, 10 bits take about 1042 µs.
    return CharBits(line) * 1e6 / std::max(1, line.baud);
}

double FrameUs(const Line &line, int bytes)
{
    return std::max(0, bytes) * CharUs(line);
}

double SilenceUs(const Line &line)
{
    return line.baud > FastBaud ? 1750.0 : 3.5 * CharUs(line);
}

double InterCharUs(const Line &line)
{
    return line.baud > FastBaud ? 750.0 : 1.5 * CharUs(line);
}

int LongestReplyBytes(std::span<const std::uint8_t> request)
{
    // wordAt checks no bounds, so the size must be settled before the count at bytes 4 and 5 is
    // read.
    if (request.size() < 8) return LongestFrame;
    const int function = request[1];
    // 100 registers give 205 bytes; 126 would give 257 and are held at 256.
    if (function == 0x03 || function == 0x04) return std::min(5 + 2 * wordAt(request, 4), LongestFrame);
    if (function == 0x06 || function == 0x10) return 8;
    return LongestFrame;
}

double LongestReplyUs(const Line &line, std::span<const std::uint8_t> request)
{
    return FrameUs(line, LongestReplyBytes(request));
}

std::span<const int> LineRates()
{
    return kLineRates;
}

std::span<const int> PcRates()
{
    return kPcRates;
}

} // namespace LineTiming
