#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Every register of the module, one row per register or block, as the tool, the command-line
// program, the simulated module and the tests all know it: address, functions, scaling, range,
// code lists and fault marks, and the analog input ranges by which raw AD values are converted.
namespace RegMap {

enum class Kind : std::uint8_t {
    Live,        // measured, read only
    Identity,    // the module's ID, read only
    Setting,     // input configuration
    Calibration, // offsets, full-scale corrections, B value
    Comm,        // line settings of both ports: in force after a restart
    Command,     // restart and communication reset: a guard value, nothing to read
    Spare,       // read along with a neighbour block (or by the auto-detection probe), shown nowhere
};

enum class Scale : std::uint8_t {
    Tenths,   // signed word holding ten times the value
    Signed,   // signed word, whole number
    Unsigned, // unsigned word
    Code,     // a code of the row's code list
    Long,     // two registers, high word first, a signed 32-bit number
};

// A code, the text the window's list shows for it, and for line settings what it stands for on
// the line (the rate of a baud code, the number of stop bits).
struct Code
{
    std::uint16_t value;
    const char *text;
    double line = 0;
};

// Sensor input type codes (one for the whole module).
namespace SensorCode {
constexpr std::uint16_t PT100 = 0x00, PT1000 = 0x01, K = 0x10, J = 0x11, R = 0x12, S = 0x13, T = 0x14,
                        E = 0x15, B = 0x16, N = 0x17, NTC = 0x1F, RES = 0x1E;
}
// Analog input type codes (per channel).
namespace AnalogCode {
constexpr std::uint16_t V0_5 = 0x2A, V1_5 = 0x2C, V0_10 = 0x2D, V2_10 = 0x2F, mA0_20 = 0x40, mA4_20 = 0x42;
}
namespace ParityCode {
constexpr std::uint16_t None = 0, Odd = 1, Even = 2;
}

// Marks a text that the window shows in the language in use (lupdate reads it as QT_TRANSLATE_NOOP);
// the map itself, the files and the simulated module keep the text as it stands.
#define KV_TRANSLATE_NOOP(context, text) text

// The code lists. A list of the window holds these entries in this order: a list position is the
// entry's index here. Sensor types 1F and 1E stand in the reverse order of their codes.
inline constexpr Code SensorTypes[] = {
    {SensorCode::PT100, "PT100"}, {SensorCode::PT1000, "PT1000"},
    {SensorCode::K, "K"},         {SensorCode::J, "J"},
    {SensorCode::R, "R"},         {SensorCode::S, "S"},
    {SensorCode::T, "T"},         {SensorCode::E, "E"},
    {SensorCode::B, "B"},         {SensorCode::N, "N"},
    {SensorCode::NTC, "NTC(1K)"}, {SensorCode::RES, KV_TRANSLATE_NOOP("Code", "RES(电阻)")},
};
inline constexpr Code AnalogTypes[] = {
    {AnalogCode::V0_5, "0~5V"},   {AnalogCode::V1_5, "1~5V"},     {AnalogCode::V0_10, "0~10V"},
    {AnalogCode::V2_10, "2~10V"}, {AnalogCode::mA0_20, "0~20mA"}, {AnalogCode::mA4_20, "4~20mA"},
};
inline constexpr Code Enables[] = {{0, KV_TRANSLATE_NOOP("Code", "关闭")},
                                   {1, KV_TRANSLATE_NOOP("Code", "开启")}};
// Codes 0 and 1 are listed as unsupported and refused over the line, though a module powered up
// at them runs at 300 and 600; 8 (43000) the PC cannot open.
inline constexpr Code BaudRates[] = {
    {0, KV_TRANSLATE_NOOP("Code", "不支持"), 300},
    {1, KV_TRANSLATE_NOOP("Code", "不支持"), 600},
    {2, "1200", 1200},
    {3, "2400", 2400},
    {4, "4800", 4800},
    {5, "9600", 9600},
    {6, "19200", 19200},
    {7, "38400", 38400},
    {8, "43000", 43000},
    {9, "56000", 56000},
    {10, "57600", 57600},
    {11, "115200", 115200},
};
inline constexpr Code StopBits[] = {{0, "1.0", 1.0}, {1, "1.5", 1.5}, {2, "2.0", 2.0}};
inline constexpr Code Parities[] = {
    {ParityCode::None, "NONE"}, {ParityCode::Odd, "ODD"}, {ParityCode::Even, "EVEN"}};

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

namespace detail {
constexpr std::uint8_t R = 0;
constexpr std::uint8_t W1 = Fn::Write06;
constexpr std::uint8_t WN = Fn::Write06 | Fn::Write10;
constexpr double S16Lo = -32768, S16Hi = 32767;
constexpr double TenLo = -3276.8, TenHi = 3276.7;
} // namespace detail

// In address order (function 04 after function 03 at the same address).
// clang-format off
inline constexpr Row kRows[] = {
    // address fn  write      count width key caption kind scale codes min max marks
    {0x0000, 3, detail::R,  4, 1, "ad#_p1", KV_TRANSLATE_NOOP("Form", "实时AD值（16Bit)协议1"), Kind::Live, Scale::Unsigned, {}, 0, 65535, Mark::None},
    {0x0000, 4, detail::R,  4, 1, "ad#_p2", KV_TRANSLATE_NOOP("Form", "实时AD值（16Bit)协议2"), Kind::Live, Scale::Unsigned, {}, 0, 65535, Mark::None},
    // Completes the five registers of the auto-detection probe.
    {0x0004, 3, detail::R,  1, 1, "status", KV_TRANSLATE_NOOP("Form", "状态字"), Kind::Spare, Scale::Unsigned, {}, 0, 65535},
    {0x001E, 3, detail::W1, 1, 1, "station", KV_TRANSLATE_NOOP("Form", "站地址"), Kind::Comm, Scale::Unsigned, {}, 1, 247},
    {0x001F, 3, detail::W1, 1, 1, "baud", KV_TRANSLATE_NOOP("Form", "波特率"), Kind::Comm, Scale::Code, BaudRates, 2, 11},
    {0x0020, 3, detail::R,  1, 1, "module_temp", KV_TRANSLATE_NOOP("Form", "模块温度"), Kind::Live, Scale::Tenths, {}, detail::TenLo, detail::TenHi, Mark::Failed},
    {0x0021, 3, detail::R,  1, 1, "id", "ID", Kind::Identity, Scale::Unsigned, {}, 0, 65535},
    {0x0022, 3, detail::W1, 1, 1, "stop_bits", KV_TRANSLATE_NOOP("Form", "停止位"), Kind::Comm, Scale::Code, StopBits, 0, 2},
    {0x0023, 3, detail::W1, 1, 1, "parity", KV_TRANSLATE_NOOP("Form", "校验"), Kind::Comm, Scale::Code, Parities, 0, 2},
    {0x0025, 0, detail::W1, 1, 1, "restart", KV_TRANSLATE_NOOP("Form", "重启模块"), Kind::Command, Scale::Unsigned, {}, 0, 65535},
    // CH1-CH4 temperatures, CH5-CH8 physical quantities.
    {0x0028, 3, detail::R,  8, 1, "ch#", KV_TRANSLATE_NOOP("Form", "实时温度/物理量"), Kind::Live, Scale::Tenths, {}, detail::TenLo, detail::TenHi, Mark::Failed},
    {0x003C, 3, detail::W1, 4, 1, "upper#", KV_TRANSLATE_NOOP("Form", "物理量上限"), Kind::Setting, Scale::Tenths, {}, detail::TenLo, detail::TenHi},
    {0x0050, 3, detail::W1, 4, 1, "lower#", KV_TRANSLATE_NOOP("Form", "物理量下限"), Kind::Setting, Scale::Tenths, {}, detail::TenLo, detail::TenHi},
    {0x00C8, 3, detail::W1, 4, 1, "analog_type#", KV_TRANSLATE_NOOP("Form", "模拟量输入类型"), Kind::Setting, Scale::Code, AnalogTypes, 0, 65535},
    {0x00DC, 3, detail::W1, 1, 1, "sensor_type", KV_TRANSLATE_NOOP("Form", "传感器输入类型"), Kind::Setting, Scale::Code, SensorTypes, 0, 65535},
    {0x0109, 0, detail::W1, 1, 1, "comm_reset", KV_TRANSLATE_NOOP("Form", "复位通信参数"), Kind::Command, Scale::Unsigned, {}, 0, 65535},
    {0x010B, 3, detail::W1, 1, 1, "port2_baud", KV_TRANSLATE_NOOP("Form", "通迅口2波特率"), Kind::Comm, Scale::Code, BaudRates, 2, 11},
    {0x010C, 3, detail::W1, 1, 1, "port2_stop_bits", KV_TRANSLATE_NOOP("Form", "通迅口2停止位"), Kind::Comm, Scale::Code, StopBits, 0, 2},
    {0x010D, 3, detail::W1, 1, 1, "port2_parity", KV_TRANSLATE_NOOP("Form", "通迅口2校验"), Kind::Comm, Scale::Code, Parities, 0, 2},
    {0x017C, 3, detail::WN, 4, 1, "fullscale#", KV_TRANSLATE_NOOP("Form", "模拟量满量程修正"), Kind::Calibration, Scale::Signed, {}, detail::S16Lo, detail::S16Hi},
    // Returned by the window's read of eight from 017C.
    {0x0180, 3, detail::R,  4, 1, "spare#", KV_TRANSLATE_NOOP("Form", "保留"), Kind::Spare, Scale::Unsigned, {}, 0, 65535},
    {0x0190, 3, detail::R,  4, 1, "ad#_qorven", KV_TRANSLATE_NOOP("Form", "实时AD值（16Bit)QORVEN协议"), Kind::Live, Scale::Signed, {}, detail::S16Lo, detail::S16Hi, Mark::OpenOver},
    {0x0258, 3, detail::W1, 4, 1, "sensor_enable#", KV_TRANSLATE_NOOP("Form", "传感器输入使能"), Kind::Setting, Scale::Code, Enables, 0, 1},
    {0x02F8, 3, detail::WN, 4, 1, "offset#", KV_TRANSLATE_NOOP("Form", "偏移值"), Kind::Calibration, Scale::Tenths, {}, detail::TenLo, detail::TenHi},
    // The tooltip offers 1-65535; the module has no use for 0.
    {0x05F0, 3, detail::W1, 1, 1, "b_value", KV_TRANSLATE_NOOP("Form", "B值"), Kind::Calibration, Scale::Unsigned, {}, 1, 65535},
    {0x067C, 3, detail::R,  4, 2, "resistance#", KV_TRANSLATE_NOOP("Form", "实时电阻值"), Kind::Live, Scale::Long, {}, 0, 2147483647},
    {0x07D0, 3, detail::W1, 4, 1, "analog_enable#", KV_TRANSLATE_NOOP("Form", "模拟量输入使能"), Kind::Setting, Scale::Code, Enables, 0, 1},
};
// clang-format on

// The row of `key` ("ch#", "station"), found while compiling: an unknown key does not compile.
consteval const Row &Entry(std::string_view key)
{
    for (const Row &row : kRows)
        if (std::string_view(row.key) == key) return row;
    throw "no register of that name";
}

// The rows by name, for code that refers to a register of its own.
namespace Reg {
inline constexpr const Row &RawAdP1 = Entry("ad#_p1");
inline constexpr const Row &RawAdP2 = Entry("ad#_p2");
inline constexpr const Row &Status = Entry("status");
inline constexpr const Row &Station = Entry("station");
inline constexpr const Row &Baud = Entry("baud");
inline constexpr const Row &ModuleTemp = Entry("module_temp");
inline constexpr const Row &Id = Entry("id");
inline constexpr const Row &StopBits = Entry("stop_bits");
inline constexpr const Row &Parity = Entry("parity");
inline constexpr const Row &Restart = Entry("restart");
inline constexpr const Row &Values = Entry("ch#");
inline constexpr const Row &Upper = Entry("upper#");
inline constexpr const Row &Lower = Entry("lower#");
inline constexpr const Row &AnalogType = Entry("analog_type#");
inline constexpr const Row &SensorType = Entry("sensor_type");
inline constexpr const Row &CommReset = Entry("comm_reset");
inline constexpr const Row &Port2Baud = Entry("port2_baud");
inline constexpr const Row &Port2StopBits = Entry("port2_stop_bits");
inline constexpr const Row &Port2Parity = Entry("port2_parity");
inline constexpr const Row &FullScale = Entry("fullscale#");
inline constexpr const Row &Spare = Entry("spare#");
inline constexpr const Row &RawAdQorven = Entry("ad#_qorven");
inline constexpr const Row &SensorEnable = Entry("sensor_enable#");
inline constexpr const Row &Offset = Entry("offset#");
inline constexpr const Row &BValue = Entry("b_value");
inline constexpr const Row &Resistance = Entry("resistance#");
inline constexpr const Row &AnalogEnable = Entry("analog_enable#");
} // namespace Reg

// One element of a row named by its key ("ch3", "b_value"): the row and the channel index from 0.
struct Named
{
    const Row *row;
    int index;
};
consteval Named ElementNamed(std::string_view name)
{
    for (const Row &row : kRows) {
        const std::string_view key = row.key;
        const size_t hash = key.find('#');
        if (hash == std::string_view::npos) {
            if (key == name) return {&row, 0};
            continue;
        }
        const std::string_view head = key.substr(0, hash), tail = key.substr(hash + 1);
        if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail))
            continue;
        const std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
        int n = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') throw "no register of that name";
            n = n * 10 + (c - '0');
        }
        if (n < 1 || n > row.count) throw "no such channel";
        return {&row, n - 1};
    }
    throw "no register of that name";
}

// The list position of `value` in a code list, -1 when the list has no such code.
constexpr int PositionOf(std::span<const Code> codes, std::uint16_t value)
{
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i].value == value) return static_cast<int>(i);
    return -1;
}
// The code at list position `position`, nullptr outside the list.
constexpr const Code *CodeAt(std::span<const Code> codes, int position)
{
    return position >= 0 && static_cast<size_t>(position) < codes.size()
               ? &codes[static_cast<size_t>(position)]
               : nullptr;
}
// Whether the module takes `code` over the line: its row's code range (baud 0 and 1 are listed but
// refused).
constexpr bool CodeAllowed(const Row &row, std::uint16_t code)
{
    return code >= row.min && code <= row.max;
}
// The baud code of a rate, -1 when the module has none; the rate of a code, 0 when there is none.
constexpr int BaudCodeOf(int rate)
{
    for (const Code &c : BaudRates)
        if (rate != 0 && c.line == rate) return c.value;
    return -1;
}
constexpr int RateOf(int baudCode)
{
    for (const Code &c : BaudRates)
        if (c.value == baudCode) return static_cast<int>(c.line);
    return 0;
}

namespace detail {
template <std::size_t N> consteval std::size_t joinedSize(const Code (&codes)[N])
{
    std::size_t n = 0;
    for (const Code &c : codes)
        n += std::string_view(c.text).size() + 1; // a separator after each, the last one ends it
    return n;
}
template <const auto &codes> struct Joined
{
    static constexpr auto text = [] {
        std::array<char, joinedSize(codes)> out{};
        std::size_t at = 0;
        for (const Code &c : codes) {
            if (at != 0) out[at++] = '|';
            for (const char ch : std::string_view(c.text))
                out[at++] = ch;
        }
        return out;
    }();
};
} // namespace detail
// A code list's texts as a list's entries, separated by '|'.
template <const auto &codes> inline constexpr const char *ListText = detail::Joined<codes>::text.data();

// An analog input range: its zero and full scale in its unit, and how the signed (QORVEN) layout
// carries it: a live-zero range as a fraction of `liveZeroCounts` of its span with fault marks,
// a zero-based one (liveZeroCounts 0) in thousandths of the unit.
struct AnalogRange
{
    std::uint16_t code;
    double lo, hi;
    const char *unit;
    int liveZeroCounts;
    const char *overText; // what the over-range mark means for this input
};
// clang-format off
inline constexpr AnalogRange AnalogRanges[] = {
    {AnalogCode::V0_5,   0, 5,  "V",  0,     nullptr},
    {AnalogCode::V1_5,   1, 5,  "V",  5000,  KV_TRANSLATE_NOOP("Code", "超限")},
    {AnalogCode::V0_10,  0, 10, "V",  0,     nullptr},
    {AnalogCode::V2_10,  2, 10, "V",  10000, KV_TRANSLATE_NOOP("Code", "超限")},
    {AnalogCode::mA0_20, 0, 20, "mA", 0,     nullptr},
    {AnalogCode::mA4_20, 4, 20, "mA", 20000, KV_TRANSLATE_NOOP("Code", "短路")},
};
// clang-format on
constexpr const char *OpenText = KV_TRANSLATE_NOOP("Code", "开路");

constexpr const AnalogRange *AnalogRangeOf(std::uint16_t code)
{
    for (const AnalogRange &r : AnalogRanges)
        if (r.code == code) return &r;
    return nullptr;
}

// The three layouts of a raw AD value: 0000 with function 03, with function 04, and 0190.
enum class AdLayout : std::uint8_t { Protocol1, Protocol2, Qorven };

// The analog signal a raw AD value `v` of `layout` stands for in `range`, as shown: three
// decimals and the unit ("4.000mA"), or the text of a fault mark.
std::string AnalogText(AdLayout layout, int v, const AnalogRange &range);
// The signal itself in the range's unit; none for a fault mark.
std::optional<double> AnalogValue(AdLayout layout, int v, const AnalogRange &range);
// A number with exactly three decimals ("0.000"), an exact half rounded away from zero.
std::string ThreeDecimals(double value);

// One register value (or 32-bit pair) of a row: channel `index` from 0.
struct Element
{
    const Row *row = nullptr;
    int index = 0;
    std::uint16_t address = 0;
    std::string key;
};

// The table in address order.
std::span<const Row> Rows();
std::string KeyOf(const Row &row, int index);
// Every element of every row, in table order.
std::vector<Element> Elements();
std::optional<Element> Find(std::string_view key);
// The row holding `address` for `readFunction` (3 or 4; 0 for the command registers), or nullptr.
const Row *RowAt(int address, int readFunction = 3);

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
