#include "module/measurements.h"

#include "rtu/numtext.h"

namespace Measurements {
namespace {

constexpr std::uint32_t Pink = 0xFF8080;
constexpr int FailedReading = -2048; // F800: the module could not measure
constexpr int MarkOpen = 0x7FF0;
constexpr int MarkOver = 0x7FFF;

// clang-format off
const ControlRow kControls[] = {
    {Kind::Frame, "Frame3", nullptr, "实时温度", 240, 2025, 2895, 4500, 10.5},
    {Kind::Frame, "Frame10", nullptr, "通道选择", 6720, 1920, 1575, 810, 10.5, Look::Highlight},
    {Kind::Frame, "Frame14", nullptr, "实时AD值（16Bit)协议1", 6720, 7200, 3375, 810, 10.5, Look::Highlight},
    {Kind::Frame, "Frame17", nullptr, "实时AD值（16Bit)协议2", 6720, 8160, 3375, 810, 10.5, Look::Highlight},
    {Kind::Frame, "Frame19", nullptr, "实时AD值（16Bit)QORVEN协议", 6720, 9600, 3135, 930, 10.5, Look::Highlight},
    {Kind::Frame, "Frame6", nullptr, "模块温度", 240, 9720, 2895, 855, 10.5},
    {Kind::Frame, "Frame_res", nullptr, "实时电阻值", 6720, 10680, 3135, 810, 10.5, Look::Highlight},

    // Frame3: a value box and its read button per channel.
    {Kind::TextBox, "CH1", "Frame3", " ", 120, 315, 975, 375, 0, Look::Center},
    {Kind::Button, "Command8", "Frame3", "读取CH1", 1215, 315, 1335, 375},
    {Kind::TextBox, "CH2", "Frame3", " ", 105, 765, 975, 375, 0, Look::Center},
    {Kind::Button, "Command9", "Frame3", "读取CH2", 1215, 765, 1335, 375},
    {Kind::TextBox, "CH3", "Frame3", " ", 105, 1215, 975, 375, 0, Look::Center},
    {Kind::Button, "Command10", "Frame3", "读取CH3", 1215, 1215, 1335, 375},
    {Kind::TextBox, "CH4", "Frame3", " ", 105, 1665, 975, 375, 0, Look::Center},
    {Kind::Button, "Command11", "Frame3", "读取CH4", 1215, 1680, 1335, 375},
    {Kind::TextBox, "CH5", "Frame3", " ", 105, 2115, 975, 375, 0, Look::Center},
    {Kind::Button, "Command31", "Frame3", "读取CH5", 1200, 2160, 1335, 375, 0, Look::None, nullptr, nullptr, NoColor, Pink},
    {Kind::TextBox, "CH6", "Frame3", " ", 90, 2565, 975, 375, 0, Look::Center},
    {Kind::Button, "Command30", "Frame3", "读取CH6", 1200, 2565, 1335, 375, 0, Look::None, nullptr, nullptr, NoColor, Pink},
    {Kind::TextBox, "CH7", "Frame3", " ", 90, 3015, 975, 375, 0, Look::Center},
    {Kind::Button, "Command29", "Frame3", "读取CH7", 1200, 3015, 1335, 375, 0, Look::None, nullptr, nullptr, NoColor, Pink},
    {Kind::TextBox, "CH8", "Frame3", " ", 90, 3465, 975, 375, 0, Look::Center},
    {Kind::Button, "Command28", "Frame3", "读取CH8", 1200, 3480, 1335, 375, 0, Look::None, nullptr, nullptr, NoColor, Pink},
    {Kind::Button, "Command12", "Frame3", "读取所有", 405, 3960, 1665, 375},
    // In the frame caption's size: it reads as part of the caption, and the window font would not fit its 17 px.
    {Kind::Label, "Label1", "Frame3", "/物理量", 960, 0, 855, 255, 10.5, Look::None, nullptr, nullptr, Pink},

    {Kind::TextBox, "NtcTemp", "Frame6", "", 120, 360, 1695, 375, 0, Look::Center, "热电偶冷端温度"},
    {Kind::Button, "Command25", "Frame6", "读取", 1920, 360, 855, 375},

    {Kind::TextBox, "RES_value", "Frame_res", "", 105, 360, 1695, 375, 0, Look::Center},
    {Kind::Button, "RES_read", "Frame_res", "读取", 2160, 240, 855, 405},

    {Kind::TextBox, "CH_data16Bit", "Frame14", "", 105, 315, 1695, 375, 0, Look::Center},
    {Kind::Button, "Command47", "Frame14", "读取", 2400, 315, 855, 375},
    {Kind::TextBox, "CH_data16BitX2", "Frame17", "", 105, 315, 1695, 375, 0, Look::Center},
    {Kind::Button, "Command46", "Frame17", "读取", 2400, 315, 855, 375},
    {Kind::TextBox, "CH_data16BitQORVEN", "Frame19", "", 105, 360, 1695, 375, 0, Look::Center},
    {Kind::Button, "Command52", "Frame19", "读取", 2160, 360, 855, 405},

    {Kind::Combo, "CHx", "Frame10", "", 120, 360, 1215, 330, 0, Look::None, "传感器与模拟量共用通道选择", "CH1|CH2|CH3|CH4"},
    {Kind::Label, "MAV", nullptr, "0", 6720, 9000, 3135, 615, 18, Look::Center},
};
// clang-format on

// A tenths value with the failure mark, register k into field k.
void decodeTenths(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    Decoders::EachRegister(host, row, reply, TenthsText);
}

void decodeResistance(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    if (!HasRegister(reply, 1)) return;
    // A value of 2^31 or more does not fit the signed 32-bit field: the box stays empty.
    if (HighByte(reply, 0) >= 0x80) return;
    const std::int32_t value =
        (((HighByte(reply, 0) * 256 + LowByte(reply, 0)) * 256 + HighByte(reply, 1)) * 256) +
        LowByte(reply, 1);
    host.setText(row.fields, QString::number(value));
}

// The raw AD reads also show the analog value in MAV: "---" from the request until the reply.
void readAd(ModuleHost &host, const Operation &row)
{
    host.setDataCase(row.code);
    BlankFields(host, row);
    const std::optional<int> i = SelectedChannel(host);
    if (!i) return;
    host.setText("MAV", QStringLiteral("---"));
    const QString text = RequestText(host, row.request, *i);
    if (!text.isEmpty()) host.SendCmd(text);
}

void decodeAd(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    if (!HasRegister(reply, 0)) return;
    const auto layout = static_cast<AdLayout>(row.code);
    const std::uint8_t h = HighByte(reply, 0), l = LowByte(reply, 0);
    const int v = layout == AdLayout::Qorven ? static_cast<int>(SignedWord(h, l)) : h * 256 + l;
    host.setText(row.fields, QString::number(v));
    host.setText("MAV", AnalogText(layout, v, host.listIndex("Analog_type1")));
}

using Clicks::Read;
constexpr Request one(int function, int reg)
{
    return {function, reg, 1};
}

// clang-format off
const Operation kOperations[] = {
    // button     code  request                                  fields              click  decode
    {"Command8",     2, one(0x03, 0x0028),                          "CH1", Read, decodeTenths},
    {"Command9",     3, one(0x03, 0x0029),                          "CH2", Read, decodeTenths},
    {"Command10",    4, one(0x03, 0x002A),                          "CH3", Read, decodeTenths},
    {"Command11",    5, one(0x03, 0x002B),                          "CH4", Read, decodeTenths},
    {"Command31",   11, one(0x03, 0x002C),                          "CH5", Read, decodeTenths},
    {"Command30",   12, one(0x03, 0x002D),                          "CH6", Read, decodeTenths},
    {"Command29",   13, one(0x03, 0x002E),                          "CH7", Read, decodeTenths},
    {"Command28",   14, one(0x03, 0x002F),                          "CH8", Read, decodeTenths},
    // All eight values, always to station 00 whatever the station box holds.
    {"Command12",    6, {0x03, 0x0028, 8, 0, Station::Zero},        "CH1|CH2|CH3|CH4|CH5|CH6|CH7|CH8", Read, decodeTenths},
    {"Command25",    8, one(0x03, 0x0020),                          "NtcTemp", Read, decodeTenths, Blank::Empty},
    {"RES_read",    16, {0x03, 0x067C, 2, 2},                       "RES_value", Read, decodeResistance, Blank::Empty},
    {"Command47",   60, {0x03, 0x0000, 1, 1},                       "CH_data16Bit", readAd, decodeAd},
    {"Command46",   61, {0x04, 0x0000, 1, 1},                       "CH_data16BitX2", readAd, decodeAd},
    {"Command52",   62, {0x03, 0x0190, 1, 1},                       "CH_data16BitQORVEN", readAd, decodeAd},
};
// clang-format on

const ModuleGroup kGroup{"measurements", kControls, kOperations};

QString withUnit(double value, const char *unit)
{
    return QString::number(value, 'f', 3) + QLatin1String(unit);
}

} // namespace

const ModuleGroup &Group()
{
    return kGroup;
}

QString TenthsText(std::uint8_t high, std::uint8_t low)
{
    const float value = SignedWord(high, low);
    if (static_cast<int>(value) == FailedReading) return QStringLiteral("错误");
    return NumberText(value / 10.0f);
}

QString AnalogText(AdLayout layout, int v, int typeIndex)
{
    const double x = v;
    switch (typeIndex) {
    case 0: // 0~5V
        if (layout == AdLayout::Protocol1) return withUnit((x - 32767) * 5 / 32768, "V");
        if (layout == AdLayout::Protocol2) return withUnit(x * 5 / 65535, "V");
        return withUnit(x / 1000, "V");
    case 1: // 1~5V
        if (layout != AdLayout::Qorven) return withUnit(x * 4 / 65535 + 1, "V");
        if (v == MarkOpen) return QStringLiteral("开路");
        if (v == MarkOver) return QStringLiteral("超限");
        return withUnit(x * 4 / 5000 + 1, "V");
    case 2: // 0~10V
        if (layout == AdLayout::Protocol1) return withUnit((x - 32767) * 10 / 32768, "V");
        if (layout == AdLayout::Protocol2) return withUnit(x * 10 / 65535, "V");
        return withUnit(x / 1000, "V");
    case 3: // 2~10V
        if (layout != AdLayout::Qorven) return withUnit(x * 8 / 65535 + 2, "V");
        if (v == MarkOpen) return QStringLiteral("开路");
        if (v == MarkOver) return QStringLiteral("超限");
        return withUnit(x * 8 / 10000 + 2, "V");
    case 4: // 0~20mA
        if (layout == AdLayout::Protocol1) return withUnit((x - 32767) * 20 / 32768, "mA");
        if (layout == AdLayout::Protocol2) return withUnit(x * 20 / 65535, "mA");
        return withUnit(x / 1000, "mA");
    case 5: // 4~20mA
        if (layout != AdLayout::Qorven) return withUnit(x * 16 / 65535 + 4, "mA");
        if (v == MarkOpen) return QStringLiteral("开路");
        if (v == MarkOver) return QStringLiteral("短路");
        return withUnit(x * 16 / 20000 + 4, "mA");
    default:
        return QStringLiteral("请先读取输入类型");
    }
}

} // namespace Measurements
