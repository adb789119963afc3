#pragma once
#include <cstdint>
#include <span>

// The timing of a Modbus RTU line, in one place for the window, the scan, kv7310ctl and the
// simulated module. Plain C++ (the simulated module has no Qt).
namespace LineTiming {

// What a character costs on the line: a start bit, eight data bits, the parity bit when there is
// one, and the stop bits (1, 1.5 or 2).
struct Line
{
    int baud = 9600;
    bool parity = false;
    double stopBits = 1;
};

// The line of the module's codes (RegMap::BaudRates, Parities, StopBits); an unknown baud code
// gives 9600, an unknown stop code one stop bit.
Line FromCodes(int baudCode, int parityCode, int stopCode);

double CharBits(const Line &line);
// One character's time, in microseconds.
double CharUs(const Line &line);
// `bytes` characters back to back, in microseconds.
double FrameUs(const Line &line, int bytes);
// The silence that ends a frame and must precede a request: 3.5 characters, 1750 µs above 19200
// baud, where the character time would be too short for a PC to keep.
double SilenceUs(const Line &line);
// The longest gap allowed inside a frame: 1.5 characters, 750 µs above 19200 baud.
double InterCharUs(const Line &line);

// The longest RTU frame.
constexpr int LongestFrame = 256;
// The longest reply `request` (an RTU frame: station, function, data, CRC) can get, CRC included:
// 5 + 2 × registers for a read of 03/04, 8 for a write of 06/10; LongestFrame for a request it
// cannot read.
int LongestReplyBytes(std::span<const std::uint8_t> request);
double LongestReplyUs(const Line &line, std::span<const std::uint8_t> request);

// Every rate of the module's baud list, in the list's order (ascending).
std::span<const int> LineRates();
// The rates a PC serial port offers of those: all but 43000.
std::span<const int> PcRates();

} // namespace LineTiming
