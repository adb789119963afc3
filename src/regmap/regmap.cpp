#include "regmap/regmap.h"

#include <array>
#include <cmath>
#include <utility>

namespace RegMap {
namespace {

// The list entries stand in the window's order; sensor types 1F and 1E are reversed there too.
constexpr Code kSensorTypes[] = {
    {0x00, "PT100"}, {0x01, "PT1000"}, {0x10, "K"}, {0x11, "J"}, {0x12, "R"},       {0x13, "S"},
    {0x14, "T"},     {0x15, "E"},      {0x16, "B"}, {0x17, "N"}, {0x1F, "NTC(1K)"}, {0x1E, "RES(电阻)"},
};
constexpr Code kAnalogTypes[] = {
    {0x2A, "0~5V"}, {0x2C, "1~5V"}, {0x2D, "0~10V"}, {0x2F, "2~10V"}, {0x40, "0~20mA"}, {0x42, "4~20mA"},
};
constexpr Code kEnables[] = {{0, "关闭"}, {1, "开启"}};
constexpr Code kBaudCodes[] = {
    {0, "不支持"}, {1, "不支持"}, {2, "1200"},  {3, "2400"},  {4, "4800"},   {5, "9600"},
    {6, "19200"},  {7, "38400"},  {8, "43000"}, {9, "56000"}, {10, "57600"}, {11, "115200"},
};
constexpr Code kStopCodes[] = {{0, "1.0"}, {1, "1.5"}, {2, "2.0"}};
constexpr Code kParityCodes[] = {{0, "NONE"}, {1, "ODD"}, {2, "EVEN"}};

constexpr std::uint8_t R = 0;
constexpr std::uint8_t W1 = Fn::Write06;
constexpr std::uint8_t WN = Fn::Write06 | Fn::Write10;
constexpr double S16Lo = -32768, S16Hi = 32767;
constexpr double TenLo = -3276.8, TenHi = 3276.7;

// clang-format off
const Row kRows[] = {
    // address fn  write count width key caption kind scale codes min max marks
    {0x0000, 3, R,  4, 1, "ad#_p1", "实时AD值（16Bit)协议1", Kind::Live, Scale::Unsigned, {}, 0, 65535, Mark::None},
    {0x0000, 4, R,  4, 1, "ad#_p2", "实时AD值（16Bit)协议2", Kind::Live, Scale::Unsigned, {}, 0, 65535, Mark::None},
    // Completes the five registers of the auto-detection probe.
    {0x0004, 3, R,  1, 1, "status", "状态字", Kind::Spare, Scale::Unsigned, {}, 0, 65535},
    {0x001E, 3, W1, 1, 1, "station", "站地址", Kind::Comm, Scale::Unsigned, {}, 1, 247},
    {0x001F, 3, W1, 1, 1, "baud", "波特率", Kind::Comm, Scale::Code, kBaudCodes, 2, 11},
    {0x0020, 3, R,  1, 1, "module_temp", "模块温度", Kind::Live, Scale::Tenths, {}, TenLo, TenHi, Mark::Failed},
    {0x0021, 3, R,  1, 1, "id", "ID", Kind::Identity, Scale::Unsigned, {}, 0, 65535},
    {0x0022, 3, W1, 1, 1, "stop_bits", "停止位", Kind::Comm, Scale::Code, kStopCodes, 0, 2},
    {0x0023, 3, W1, 1, 1, "parity", "校验", Kind::Comm, Scale::Code, kParityCodes, 0, 2},
    {0x0025, 0, W1, 1, 1, "restart", "重启模块", Kind::Command, Scale::Unsigned, {}, 0, 65535},
    // CH1-CH4 temperatures, CH5-CH8 physical quantities.
    {0x0028, 3, R,  8, 1, "ch#", "实时温度/物理量", Kind::Live, Scale::Tenths, {}, TenLo, TenHi, Mark::Failed},
    {0x003C, 3, W1, 4, 1, "upper#", "物理量上限", Kind::Setting, Scale::Tenths, {}, TenLo, TenHi},
    {0x0050, 3, W1, 4, 1, "lower#", "物理量下限", Kind::Setting, Scale::Tenths, {}, TenLo, TenHi},
    {0x00C8, 3, W1, 4, 1, "analog_type#", "模拟量输入类型", Kind::Setting, Scale::Code, kAnalogTypes, 0, 65535},
    {0x00DC, 3, W1, 1, 1, "sensor_type", "传感器输入类型", Kind::Setting, Scale::Code, kSensorTypes, 0, 65535},
    {0x0109, 0, W1, 1, 1, "comm_reset", "复位通信参数", Kind::Command, Scale::Unsigned, {}, 0, 65535},
    {0x010B, 3, W1, 1, 1, "port2_baud", "通迅口2波特率", Kind::Comm, Scale::Code, kBaudCodes, 2, 11},
    {0x010C, 3, W1, 1, 1, "port2_stop_bits", "通迅口2停止位", Kind::Comm, Scale::Code, kStopCodes, 0, 2},
    {0x010D, 3, W1, 1, 1, "port2_parity", "通迅口2校验", Kind::Comm, Scale::Code, kParityCodes, 0, 2},
    {0x017C, 3, WN, 4, 1, "fullscale#", "模拟量满量程修正", Kind::Calibration, Scale::Signed, {}, S16Lo, S16Hi},
    // Returned by the window's read of eight from 017C.
    {0x0180, 3, R,  4, 1, "spare#", "保留", Kind::Spare, Scale::Unsigned, {}, 0, 65535},
    {0x0190, 3, R,  4, 1, "ad#_qorven", "实时AD值（16Bit)QORVEN协议", Kind::Live, Scale::Signed, {}, S16Lo, S16Hi, Mark::OpenOver},
    {0x0258, 3, W1, 4, 1, "sensor_enable#", "传感器输入使能", Kind::Setting, Scale::Code, kEnables, 0, 1},
    {0x02F8, 3, WN, 4, 1, "offset#", "偏移值", Kind::Calibration, Scale::Tenths, {}, TenLo, TenHi},
    // The tooltip offers 1-65535; the module has no use for 0.
    {0x05F0, 3, W1, 1, 1, "b_value", "B值", Kind::Calibration, Scale::Unsigned, {}, 1, 65535},
    {0x067C, 3, R,  4, 2, "resistance#", "实时电阻值", Kind::Live, Scale::Long, {}, 0, 2147483647},
    {0x07D0, 3, W1, 4, 1, "analog_enable#", "模拟量输入使能", Kind::Setting, Scale::Code, kEnables, 0, 1},
};
// clang-format on

bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

std::span<const Row> Rows()
{
    return kRows;
}

std::string KeyOf(const Row &row, int index)
{
    std::string key = row.key;
    const size_t hash = key.find('#');
    if (hash != std::string::npos) key.replace(hash, 1, std::to_string(index + 1));
    return key;
}

std::vector<Element> Elements()
{
    std::vector<Element> all;
    for (const Row &row : kRows)
        for (int i = 0; i < row.count; ++i)
            all.push_back({&row, i, static_cast<std::uint16_t>(row.address + i * row.width), KeyOf(row, i)});
    return all;
}

std::optional<Element> Find(std::string_view key)
{
    for (const Row &row : kRows)
        for (int i = 0; i < row.count; ++i)
            if (std::string k = KeyOf(row, i); k == key)
                return Element{&row, i, static_cast<std::uint16_t>(row.address + i * row.width),
                               std::move(k)};
    return std::nullopt;
}

const Row *RowAt(int address, int readFunction)
{
    for (const Row &row : kRows) {
        if (row.readFunction == readFunction && address >= row.address &&
            address < row.address + row.count * row.width)
            return &row;
    }
    return nullptr;
}

std::span<const Code> SensorTypes()
{
    return kSensorTypes;
}
std::span<const Code> AnalogTypes()
{
    return kAnalogTypes;
}

const Code *CodeOf(const Row &row, std::uint16_t value)
{
    for (const Code &c : row.codes)
        if (c.value == value) return &c;
    return nullptr;
}

const Code *CodeOfText(const Row &row, std::string_view text)
{
    for (const Code &c : row.codes)
        if (sameText(c.text, text)) return &c;
    return nullptr;
}

double ToUnits(const Row &row, std::span<const std::uint16_t> words)
{
    if (words.empty()) return 0;
    const std::uint16_t w = words[0];
    switch (row.scale) {
    case Scale::Tenths:
        return static_cast<std::int16_t>(w) / 10.0;
    case Scale::Signed:
        return static_cast<std::int16_t>(w);
    case Scale::Unsigned:
    case Scale::Code:
        return w;
    case Scale::Long:
        if (words.size() < 2) return 0;
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(w) << 16) | words[1]);
    }
    return 0;
}

EncodeError FromUnits(const Row &row, double value, std::vector<std::uint16_t> &words)
{
    const double counts = row.scale == Scale::Tenths ? value * 10 : value;
    const double whole = std::nearbyint(counts);
    // A file holds what a dump wrote; a tenth that is not exact is a typing error, not a rounding.
    if (!std::isfinite(counts) || std::fabs(counts - whole) > 1e-6) return EncodeError::NotWhole;
    const double units = row.scale == Scale::Tenths ? whole / 10 : whole;
    if (units < row.min - 1e-9 || units > row.max + 1e-9) return EncodeError::OutOfRange;
    words.clear();
    const auto n = static_cast<long long>(whole);
    if (row.scale == Scale::Long) {
        words.push_back(static_cast<std::uint16_t>((n >> 16) & 0xFFFF));
        words.push_back(static_cast<std::uint16_t>(n & 0xFFFF));
    } else {
        words.push_back(static_cast<std::uint16_t>(n & 0xFFFF));
    }
    return EncodeError::None;
}

} // namespace RegMap
