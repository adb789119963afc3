#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Every register of the module, one row per register or block, as the tool, the command-line
// program, the simulated module and the tests all know it.
namespace RegMap {

enum class Kind : std::uint8_t {
    Live,        // measured, read only
    Identity,    // the module's ID, read only
    Setting,     // input configuration
    Calibration, // offsets, full-scale corrections, B value
    Comm,        // line settings of both ports: in force after a restart
    Command,     // restart and communication reset: a guard value, nothing to read
    Spare,       // read along with a neighbour block, shown nowhere
};

enum class Scale : std::uint8_t {
    Tenths,   // signed word holding ten times the value
    Signed,   // signed word, whole number
    Unsigned, // unsigned word
    Code,     // a code of the row's code table
    Long,     // two registers, high word first, a signed 32-bit number
};

// A code and the text the window's list shows for it.
struct Code
{
    std::uint16_t value;
    const char *text;
};

namespace Fn {
constexpr std::uint8_t Write06 = 1u << 0; // write single register
constexpr std::uint8_t Write10 = 1u << 1; // write multiple registers
} // namespace Fn

// Fault marks a live value can carry.
namespace Mark {
constexpr unsigned None = 0;
constexpr unsigned Failed = 1u << 0;   // F800 (-2048): the module could not measure, "错误"
constexpr unsigned OpenOver = 1u << 1; // 7FF0 open, 7FFF over range (live-zero analog types only)
} // namespace Mark

constexpr std::uint16_t FailedReading = 0xF800;
constexpr std::uint16_t MarkOpen = 0x7FF0;
constexpr std::uint16_t MarkOver = 0x7FFF;

struct Row
{
    std::uint16_t address;       // first register
    std::uint8_t readFunction;   // 3 or 4; 0: not readable
    std::uint8_t writeFunctions; // Fn bits
    std::uint8_t count;          // elements: 1, or one per channel
    std::uint8_t width;          // registers per element (2 for Long)
    const char *key;             // stable English name; '#' stands for the channel number 1..count
    const char *caption;         // the window's caption
    Kind kind;
    Scale scale;
    std::span<const Code> codes; // Scale::Code only
    double min, max;             // allowed values in their units; for codes the allowed code range
    unsigned marks = Mark::None;
};

// One register value (or 32-bit pair) of a row: channel `index` from 0.
struct Element
{
    const Row *row = nullptr;
    int index = 0;
    std::uint16_t address = 0;
    std::string key;
};

// The table in address order (function 04 after function 03 at the same address).
std::span<const Row> Rows();
std::string KeyOf(const Row &row, int index);
// Every element of every row, in table order.
std::vector<Element> Elements();
std::optional<Element> Find(std::string_view key);
// The row holding `address` for `readFunction` (3 or 4), or nullptr.
const Row *RowAt(int address, int readFunction = 3);

// The code tables, as the window's lists hold them.
std::span<const Code> SensorTypes();
std::span<const Code> AnalogTypes();

const Code *CodeOf(const Row &row, std::uint16_t value);
// The first code whose text matches (ASCII letters in any case); nullptr when none does.
const Code *CodeOfText(const Row &row, std::string_view text);

// The element's words (width of them) as a number in its units: tenths divided by ten, codes as
// their raw value.
double ToUnits(const Row &row, std::span<const std::uint16_t> words);

enum class EncodeError { None, NotWhole, OutOfRange };
// A number in the row's units as the element's words; the error says why it cannot be written.
EncodeError FromUnits(const Row &row, double value, std::vector<std::uint16_t> &words);

} // namespace RegMap
