#include "module/inputconfig.h"

#include "rtu/numtext.h"

#include <array>

namespace InputConfig {
namespace {

// Sensor type codes by list position; the last two stand in the reverse order of their codes.
constexpr std::array<std::uint8_t, 12> kSensorCodes = {0x00, 0x01, 0x10, 0x11, 0x12, 0x13,
                                                       0x14, 0x15, 0x16, 0x17, 0x1F, 0x1E};
// Analog type codes by list position, in the order the analog value conversion relies on.
constexpr std::array<std::uint8_t, 6> kAnalogCodes = {0x2A, 0x2C, 0x2D, 0x2F, 0x40, 0x42};

constexpr int NtcIndex = 10;
constexpr int ResIndex = 11;

// clang-format off
const ControlRow kControls[] = {
    {Kind::Frame, "Frame8", nullptr, "传感器输入类型", 240, 7800, 2895, 855, 10.5},
    // The list is wider and its buttons narrower than in the other frames: at 960 twips no legible
    // size shows "RES(电阻)" beside the drop-down arrow. The row keeps its outer edges.
    {Kind::Button, "Command26", "Frame8", "设置", 120, 360, 615, 375},
    {Kind::Combo, "Array_type", "Frame8", "请选择", 795, 360, 1305, 330, 0, Look::Editable, nullptr,
     "PT100|PT1000|K|J|R|S|T|E|B|N|NTC(1K)|RES(电阻)"},
    {Kind::Button, "Command27", "Frame8", "读取", 2160, 360, 615, 375},

    {Kind::Frame, "Frame4", nullptr, "模拟量输入类型设置", 6720, 2880, 3375, 825, 10.5, Look::Highlight},
    {Kind::Button, "Command41", "Frame4", "设置", 120, 375, 855, 375},
    {Kind::Combo, "Analog_type1", "Frame4", "请选择", 1080, 375, 1215, 330, 0, Look::Editable, nullptr,
     "0~5V|1~5V|0~10V|2~10V|0~20mA|4~20mA"},
    {Kind::Button, "Command40", "Frame4", "读取", 2400, 375, 855, 375},

    {Kind::Frame, "Frame12", nullptr, "模拟量输入使能", 6720, 5280, 3375, 825, 10.5, Look::Highlight},
    {Kind::Button, "Command42", "Frame12", "设置", 120, 360, 855, 375},
    {Kind::Combo, "CV_EN", "Frame12", "请选择", 1080, 375, 1215, 330, 0, Look::Editable, nullptr, "关闭|开启"},
    {Kind::Button, "Command43", "Frame12", "读取", 2400, 375, 855, 375},

    {Kind::Frame, "Frame13", nullptr, "传感器输入使能", 6720, 6240, 3375, 825, 10.5, Look::Highlight},
    {Kind::Button, "Command45", "Frame13", "设置", 120, 375, 855, 375},
    {Kind::Combo, "Sensor_EN", "Frame13", "请选择", 1080, 375, 1215, 330, 0, Look::Editable, nullptr, "关闭|开启"},
    {Kind::Button, "Command44", "Frame13", "读取", 2400, 375, 855, 375},

    {Kind::Frame, "Frame9", nullptr, "物理量上下限设置", 6720, 3840, 3375, 1335, 10.5, Look::Highlight},
    {Kind::Button, "Command50", "Frame9", "上限设置", 120, 360, 1095, 375},
    {Kind::TextBox, "Conversion_H", "Frame9", "100", 1320, 360, 855, 375, 0, Look::Center, "模拟量转换计算用的上限"},
    {Kind::Button, "Command51", "Frame9", "上限读取", 2280, 360, 975, 375, 9},
    {Kind::Button, "Command48", "Frame9", "下限设置", 120, 840, 1095, 375},
    {Kind::TextBox, "Conversion_L", "Frame9", "0", 1320, 840, 855, 375, 0, Look::Center, "模拟量转换计算用的下限"},
    {Kind::Button, "Command49", "Frame9", "下限读取", 2280, 840, 975, 375, 9},
};
// clang-format on

template <size_t N>
void toIndex(const std::array<std::uint8_t, N> &codes, std::uint8_t code, std::uint8_t &index)
{
    for (size_t i = 0; i < N; ++i)
        if (codes[i] == code) {
            index = static_cast<std::uint8_t>(i);
            return;
        }
}

template <size_t N>
void toCode(const std::array<std::uint8_t, N> &codes, std::uint8_t index, std::uint8_t &code)
{
    if (index < N) code = codes[index];
}

// A list index for a code, -1 when the code is not in the table (the list is left without a choice
// rather than showing a type the module does not have).
template <size_t N> int indexOf(const std::array<std::uint8_t, N> &codes, std::uint8_t code)
{
    std::uint8_t index = 0xFF;
    toIndex(codes, code, index);
    return index == 0xFF ? -1 : index;
}

void sendCode(ModuleHost &host, const Operation &row, int channel, std::uint8_t code)
{
    SendWords(host, row, channel, {code});
}

void writeSensorType(ModuleHost &host, const Operation &row)
{
    if (RefuseWithoutEntry(host, row.fields)) return;
    host.setDataCase(0);
    std::uint8_t code = 0;
    ListIndex_to_type(static_cast<std::uint8_t>(host.listIndex(row.fields)), code);
    sendCode(host, row, 0, code);
}

void writeAnalogType(ModuleHost &host, const Operation &row)
{
    const std::optional<int> channel = SelectedChannel(host);
    if (!channel) return;
    if (RefuseWithoutEntry(host, row.fields)) return;
    host.setDataCase(0); // only when it sends
    std::uint8_t code = 0;
    Analog_ListIndex_to_type(static_cast<std::uint8_t>(host.listIndex(row.fields)), code);
    sendCode(host, row, *channel, code);
}

void writeEnable(ModuleHost &host, const Operation &row)
{
    host.setDataCase(0);
    const std::optional<int> channel = SelectedChannel(host);
    if (!channel) return;
    if (RefuseWithoutEntry(host, row.fields)) return;
    sendCode(host, row, *channel, static_cast<std::uint8_t>(host.listIndex(row.fields)));
}

void decodeSensorType(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    if (!HasRegister(reply, 0)) return;
    const int index = indexOf(kSensorCodes, LowByte(reply, 0)); // the high byte is ignored
    host.setListIndex(row.fields, index);
    if (index >= 0) ApplySensorRule(host);
}

void decodeAnalogType(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    if (HasRegister(reply, 0)) host.setListIndex(row.fields, indexOf(kAnalogCodes, LowByte(reply, 0)));
}

using Clicks::Read;
using Clicks::ReadCheckFirst;
constexpr Request perChannel(int function, int reg)
{
    return {function, reg, 1, 1};
}

// clang-format off
const Operation kOperations[] = {
    // button     code  request                          fields          click                 decode
    {"Command27",   20, {0x03, 0x00DC, 1},               "Array_type",   Read,                 decodeSensorType, Blank::List},
    {"Command26",    0, {0x06, 0x00DC, 1},               "Array_type",   writeSensorType},
    {"Command40",   21, perChannel(0x03, 0x00C8),        "Analog_type1", Read,                 decodeAnalogType, Blank::List},
    {"Command41",    0, perChannel(0x06, 0x00C8),        "Analog_type1", writeAnalogType},
    {"Command43",   56, perChannel(0x03, 0x07D0),        "CV_EN",        Read,                 Decoders::ListPosition, Blank::List},
    {"Command42",    0, perChannel(0x06, 0x07D0),        "CV_EN",        writeEnable},
    {"Command44",   57, perChannel(0x03, 0x0258),        "Sensor_EN",    Read,                 Decoders::ListPosition, Blank::List},
    {"Command45",    0, perChannel(0x06, 0x0258),        "Sensor_EN",    writeEnable},
    {"Command51",   54, perChannel(0x03, 0x003C),        "Conversion_H", ReadCheckFirst,       Decoders::Tenths},
    {"Command50",    0, perChannel(0x06, 0x003C),        "Conversion_H", Clicks::WriteTenths,  nullptr, Blank::Space, "上限"},
    {"Command49",   55, perChannel(0x03, 0x0050),        "Conversion_L", ReadCheckFirst,       Decoders::Tenths},
    {"Command48",    0, perChannel(0x06, 0x0050),        "Conversion_L", Clicks::WriteTenths,  nullptr, Blank::Space, "下限"},
};
// clang-format on

const ListHook kHooks[] = {
    {"Array_type", ListEvent::Click, ApplySensorRule},
};

const ModuleGroup kGroup{"input configuration", kControls, kOperations, kHooks};

} // namespace

const ModuleGroup &Group()
{
    return kGroup;
}

void ApplySensorRule(ModuleHost &host)
{
    const int index = host.listIndex("Array_type");
    if (index < 0) return; // typed text that is no entry changes nothing
    const bool res = index == NtcIndex || index == ResIndex;
    const bool b = index == NtcIndex;
    for (const char *name : {"Frame_res", "RES_value", "RES_read"})
        host.setEnabled(name, res);
    for (const char *name : {"B_setmain", "B_read", "B_set", "Array_Bx"})
        host.setEnabled(name, b);
}

} // namespace InputConfig

void type_to_ListIndex(std::uint8_t code, std::uint8_t &index)
{
    InputConfig::toIndex(InputConfig::kSensorCodes, code, index);
}

void ListIndex_to_type(std::uint8_t index, std::uint8_t &code)
{
    InputConfig::toCode(InputConfig::kSensorCodes, index, code);
}

void Analog_type_to_ListIndex(std::uint8_t code, std::uint8_t &index)
{
    InputConfig::toIndex(InputConfig::kAnalogCodes, code, index);
}

void Analog_ListIndex_to_type(std::uint8_t index, std::uint8_t &code)
{
    InputConfig::toCode(InputConfig::kAnalogCodes, index, code);
}
