#include "measurements.h"

#include "numtext.h"

#include <array>

namespace Measurements {
namespace {

constexpr std::uint32_t Pink = 0xFF8080;
constexpr int FailedReading = -2048; // F800: the module could not measure
constexpr int MarkOpen = 0x7FF0;
constexpr int MarkOver = 0x7FFF;

// clang-format off
const ControlRow kControls[] = {
    // Frame3 "实时温度": a value box and its read button per channel.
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

    // The analog type list belongs to the input configuration frame; the analog value converts by it.
    {Kind::Combo, "Analog_type1", "Frame4", "请选择", 1080, 375, 1215, 330, 0, Look::Editable, nullptr,
     "0~5V|1~5V|0~10V|2~10V|0~20mA|4~20mA"},
};
// clang-format on

// Channel value fields by the reply code that fills them.
struct ChannelRead
{
    const char *field;
    int code;
    const char *literal;
};
const std::array<ChannelRead, 8> kChannels = {{
    {"CH1", 2, " 03 00 28 00 01"},
    {"CH2", 3, " 03 00 29 00 01"},
    {"CH3", 4, " 03 00 2A 00 01"},
    {"CH4", 5, " 03 00 2B 00 01"},
    {"CH5", 11, " 03 00 2C 00 01"},
    {"CH6", 12, " 03 00 2D 00 01"},
    {"CH7", 13, " 03 00 2E 00 01"},
    {"CH8", 14, " 03 00 2F 00 01"},
}};

std::uint8_t byteAt(const QByteArray &reply, int pos)
{
    return static_cast<std::uint8_t>(reply[pos]);
}

// Reply positions 3 + 2k and 4 + 2k hold register k, ahead of the two CRC bytes; a register the
// reply does not carry decodes to nothing, so its field keeps its cleared text.
bool hasRegister(const QByteArray &reply, int k)
{
    return reply.size() >= 4 + 2 * k + 1 + 2;
}

template <int Channel> void readChannel(ModuleHost &host)
{
    const ChannelRead &ch = kChannels[Channel];
    host.setDataCase(ch.code);
    host.setText(ch.field, QStringLiteral(" "));
    SendToStation(host, QString::fromLatin1(ch.literal));
}

template <int Channel> void decodeChannel(ModuleHost &host, const QByteArray &reply)
{
    if (!hasRegister(reply, 0)) return;
    host.setText(kChannels[Channel].field, TenthsText(byteAt(reply, 3), byteAt(reply, 4)));
}

void readAll(ModuleHost &host)
{
    for (const ChannelRead &ch : kChannels)
        host.setText(ch.field, QStringLiteral(" "));
    host.setDataCase(6);
    // Always to station 00, whatever the station box holds.
    host.SendCmd(QStringLiteral("00 03 00 28 00 08"));
}

void decodeAll(ModuleHost &host, const QByteArray &reply)
{
    for (int k = 0; k < 8; ++k) {
        if (!hasRegister(reply, k)) break;
        host.setText(kChannels[k].field, TenthsText(byteAt(reply, 3 + 2 * k), byteAt(reply, 4 + 2 * k)));
    }
}

void readModuleTemp(ModuleHost &host)
{
    host.setDataCase(8);
    host.setText("NtcTemp", QString());
    SendToStation(host, QStringLiteral(" 03 00 20 00 01"));
}

void decodeModuleTemp(ModuleHost &host, const QByteArray &reply)
{
    if (hasRegister(reply, 0)) host.setText("NtcTemp", TenthsText(byteAt(reply, 3), byteAt(reply, 4)));
}

// The selected channel index, or -1 after telling the user.
int selectedChannel(ModuleHost &host)
{
    const int i = host.listIndex("CHx");
    if (i < 0 || i > 3) {
        host.tell(QStringLiteral("请先选择通道"));
        return -1;
    }
    return i;
}

void readResistance(ModuleHost &host)
{
    host.setDataCase(16);
    host.setText("RES_value", QString());
    const int i = selectedChannel(host);
    if (i < 0) return;
    SendToStation(host, QStringLiteral(" 03 06 ") + Hex2(0x7C + 2 * i) + QStringLiteral(" 00 02"));
}

void decodeResistance(ModuleHost &host, const QByteArray &reply)
{
    if (!hasRegister(reply, 1)) return;
    // A value of 2^31 or more does not fit the signed 32-bit field: the box stays empty.
    if (byteAt(reply, 3) >= 0x80) return;
    const std::int32_t value =
        (((byteAt(reply, 3) * 256 + byteAt(reply, 4)) * 256 + byteAt(reply, 5)) * 256) + byteAt(reply, 6);
    host.setText("RES_value", QString::number(value));
}

struct AdRead
{
    AdLayout layout;
    const char *field;
    const char *function; // " 03 00 " ...
    int firstRegisterLow;
};
const std::array<AdRead, 3> kAdReads = {{
    {AdLayout::Protocol1, "CH_data16Bit", " 03 00 ", 0x00},
    {AdLayout::Protocol2, "CH_data16BitX2", " 04 00 ", 0x00},
    {AdLayout::Qorven, "CH_data16BitQORVEN", " 03 01 ", 0x90},
}};

template <int N> void readAd(ModuleHost &host)
{
    const AdRead &ad = kAdReads[N];
    host.setDataCase(static_cast<int>(ad.layout));
    host.setText(ad.field, QStringLiteral(" "));
    const int i = selectedChannel(host);
    if (i < 0) return;
    host.setText("MAV", QStringLiteral("---"));
    SendToStation(host, QString::fromLatin1(ad.function) + Hex2(ad.firstRegisterLow + i) +
                            QStringLiteral(" 00 01"));
}

template <int N> void decodeAd(ModuleHost &host, const QByteArray &reply)
{
    if (!hasRegister(reply, 0)) return;
    const AdRead &ad = kAdReads[N];
    const int v = ad.layout == AdLayout::Qorven
                      ? static_cast<int>(SignedWord(byteAt(reply, 3), byteAt(reply, 4)))
                      : byteAt(reply, 3) * 256 + byteAt(reply, 4);
    host.setText(ad.field, QString::number(v));
    host.setText("MAV", AnalogText(ad.layout, v, host.listIndex("Analog_type1")));
}

const Operation kOperations[] = {
    {"Command8", readChannel<0>},  {"Command9", readChannel<1>},  {"Command10", readChannel<2>},
    {"Command11", readChannel<3>}, {"Command31", readChannel<4>}, {"Command30", readChannel<5>},
    {"Command29", readChannel<6>}, {"Command28", readChannel<7>}, {"Command12", readAll},
    {"Command25", readModuleTemp}, {"RES_read", readResistance},  {"Command47", readAd<0>},
    {"Command46", readAd<1>},      {"Command52", readAd<2>},
};

const Decoder kDecoders[] = {
    {2, decodeChannel<0>},  {3, decodeChannel<1>},  {4, decodeChannel<2>},  {5, decodeChannel<3>},
    {11, decodeChannel<4>}, {12, decodeChannel<5>}, {13, decodeChannel<6>}, {14, decodeChannel<7>},
    {6, decodeAll},         {8, decodeModuleTemp},  {16, decodeResistance}, {60, decodeAd<0>},
    {61, decodeAd<1>},      {62, decodeAd<2>},
};

const ModuleGroup kGroup{kControls, kOperations, kDecoders};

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
