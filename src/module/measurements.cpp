/*
 * Lays out the live value frames of the module window and ties each read button to a register
 * request, the fields it fills and a decoder for the reply. Channel, temperature and resistance
 * rows use the common Read click and put plain numbers into their boxes. The three raw AD rows go
 * through readAd and decodeAd instead: they need a selected channel and share the label MAV, so
 * the latest of them decides what it shows. The text in MAV also depends on the list Analog_type1,
 * which is not among the controls here and is looked up when the reply is decoded.
 */
#include "module/measurements.h"

#include "module/mapped.h"
#include "rtu/numtext.h"

#include <QCoreApplication>

namespace Measurements {
namespace {

// Used in two different colour columns: the read buttons of CH5 to CH8 take it in the last one,
// Label1 in the one before.
constexpr std::uint32_t Pink = 0xFF8080;

// clang-format off
const ControlRow kControls[] = {
    {Kind::Frame, "Frame3", nullptr, QT_TRANSLATE_NOOP("Form", "实时温度"), 240, 2025, 2895, 4500, 10.5},
    {Kind::Frame, "Frame10", nullptr, QT_TRANSLATE_NOOP("Form", "通道选择"), 6720, 1920, 1575, 810, 10.5, Look::Highlight},
    {Kind::Frame, "Frame14", nullptr, QT_TRANSLATE_NOOP("Form", "实时AD值（16Bit)协议1"), 6720, 7200, 3375, 810, 10.5, Look::Highlight},
    {Kind::Frame, "Frame17", nullptr, QT_TRANSLATE_NOOP("Form", "实时AD值（16Bit)协议2"), 6720, 8160, 3375, 810, 10.5, Look::Highlight},
    {Kind::Frame, "Frame19", nullptr, QT_TRANSLATE_NOOP("Form", "实时AD值（16Bit)QORVEN协议"), 6720, 9600, 3135, 930, 10.5, Look::Highlight},
    {Kind::Frame, "Frame6", nullptr, QT_TRANSLATE_NOOP("Form", "模块温度"), 240, 9720, 2895, 855, 10.5},
    {Kind::Frame, "Frame_res", nullptr, QT_TRANSLATE_NOOP("Form", "实时电阻值"), 6720, 10680, 3135, 810, 10.5, Look::Highlight},

    // Frame3: a value box and its read button per channel.
    {Kind::TextBox, "CH1", "Frame3", " ", 120, 315, 975, 375, 0, Look::Center},
    {Kind::Button, "Command8", "Frame3", QT_TRANSLATE_NOOP("Form", "读取CH1"), 1215, 315, 1335, 375},
    {Kind::TextBox, "CH2", "Frame3", " ", 105, 765, 975, 375, 0, Look::Center},
    {Kind::Button, "Command9", "Frame3", QT_TRANSLATE_NOOP("Form", "读取CH2"), 1215, 765, 1335, 375},
    {Kind::TextBox, "CH3", "Frame3", " ", 105, 1215, 975, 375, 0, Look::Center},
    {Kind::Button, "Command10", "Frame3", QT_TRANSLATE_NOOP("Form", "读取CH3"), 1215, 1215, 1335, 375},
    {Kind::TextBox, "CH4", "Frame3", " ", 105, 1665, 975, 375, 0, Look::Center},
    {Kind::Button, "Command11", "Frame3", QT_TRANSLATE_NOOP("Form", "读取CH4"), 1215, 1680, 1335, 375},
    {Kind::TextBox, "CH5", "Frame3", " ", 105, 2115, 975, 375, 0, Look::Center},
    {Kind::Button, "Command31", "Frame3", QT_TRANSLATE_NOOP("Form", "读取CH5"), 1200, 2160, 1335, 375, 0, Look::None, nullptr, nullptr, NoColor, Pink},
    {Kind::TextBox, "CH6", "Frame3", " ", 90, 2565, 975, 375, 0, Look::Center},
    {Kind::Button, "Command30", "Frame3", QT_TRANSLATE_NOOP("Form", "读取CH6"), 1200, 2565, 1335, 375, 0, Look::None, nullptr, nullptr, NoColor, Pink},
    {Kind::TextBox, "CH7", "Frame3", " ", 90, 3015, 975, 375, 0, Look::Center},
    {Kind::Button, "Command29", "Frame3", QT_TRANSLATE_NOOP("Form", "读取CH7"), 1200, 3015, 1335, 375, 0, Look::None, nullptr, nullptr, NoColor, Pink},
    {Kind::TextBox, "CH8", "Frame3", " ", 90, 3465, 975, 375, 0, Look::Center},
    {Kind::Button, "Command28", "Frame3", QT_TRANSLATE_NOOP("Form", "读取CH8"), 1200, 3480, 1335, 375, 0, Look::None, nullptr, nullptr, NoColor, Pink},
    {Kind::Button, "Command12", "Frame3", QT_TRANSLATE_NOOP("Form", "读取所有"), 405, 3960, 1665, 375},
    // In the frame caption's size: it reads as part of the caption, and the window font would not fit its 17 px.
    {Kind::Label, "Label1", "Frame3", QT_TRANSLATE_NOOP("Form", "/物理量"), 960, 0, 855, 255, 10.5, Look::None, nullptr, nullptr, Pink},

    {Kind::TextBox, "NtcTemp", "Frame6", "", 120, 360, 1695, 375, 0, Look::Center, QT_TRANSLATE_NOOP("Form", "热电偶冷端温度")},
    {Kind::Button, "Command25", "Frame6", QT_TRANSLATE_NOOP("Form", "读取"), 1920, 360, 855, 375},

    {Kind::TextBox, "RES_value", "Frame_res", "", 105, 360, 1695, 375, 0, Look::Center},
    {Kind::Button, "RES_read", "Frame_res", QT_TRANSLATE_NOOP("Form", "读取"), 2160, 240, 855, 405},

    {Kind::TextBox, "CH_data16Bit", "Frame14", "", 105, 315, 1695, 375, 0, Look::Center},
    {Kind::Button, "Command47", "Frame14", QT_TRANSLATE_NOOP("Form", "读取"), 2400, 315, 855, 375},
    {Kind::TextBox, "CH_data16BitX2", "Frame17", "", 105, 315, 1695, 375, 0, Look::Center},
    {Kind::Button, "Command46", "Frame17", QT_TRANSLATE_NOOP("Form", "读取"), 2400, 315, 855, 375},
    {Kind::TextBox, "CH_data16BitQORVEN", "Frame19", "", 105, 360, 1695, 375, 0, Look::Center},
    {Kind::Button, "Command52", "Frame19", QT_TRANSLATE_NOOP("Form", "读取"), 2160, 360, 855, 405},

    {Kind::Combo, "CHx", "Frame10", "", 120, 360, 1215, 330, 0, Look::None, QT_TRANSLATE_NOOP("Form", "传感器与模拟量共用通道选择"), "CH1|CH2|CH3|CH4"},
    {Kind::Label, "MAV", nullptr, "0", 6720, 9000, 3135, 615, 18, Look::Center},
};
// clang-format on

// A tenths value, register k into field k, with the failure mark where the map entry has it.
void decodeTenths(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    // The entry is found by the request's first register, so for "ch#" one mark decides for all
    // eight values. The result is used without a null check: a row with this decoder must have a
    // request that the map knows, as the rows built with Map::Read and Map::ReadAll do.
    if (Map::EntryOf(row.request)->marks & RegMap::Mark::Failed)
        Decoders::EachRegister(host, row, reply, TenthsText);
    else
        Decoders::Tenths(host, row, reply);
}

// Joins two registers into one number, the high word first and the high byte first within each
// word. The bytes 00 01 86 A0 give 1, then 256 + 134 = 390, then 99840, and with the last byte 160
// added, 100000.
void decodeResistance(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    // Register 1 being there means the reply holds both halves; a shorter reply changes nothing in
    // the box.
    if (!HasRegister(reply, 1)) return;
    // A value of 2^31 or more does not fit the signed 32-bit field: the box stays empty.
    if (HighByte(reply, 0) >= 0x80) return;
    // With the top byte below 0x80 the largest result is 2^31 - 1, so the int arithmetic cannot
    // overflow. Moving this above the check would lose that.
    const std::int32_t value =
        (((HighByte(reply, 0) * 256 + LowByte(reply, 0)) * 256 + HighByte(reply, 1)) * 256) +
        LowByte(reply, 1);
    host.setText(row.fields, QString::number(value));
}

// The raw AD reads also show the analog value in MAV: "---" from the request until the reply.
void readAd(ModuleHost &host, const Operation &row)
{
    // Set before the channel is looked at, so the row's code is stored and its box blanked even
    // when no request follows.
    host.setDataCase(row.code);
    BlankFields(host, row);
    // Without a selected channel nothing is sent and MAV keeps its former text, because the dashes
    // are written only after this check.
    const std::optional<int> i = SelectedChannel(host);
    if (!i) return;
    host.setText("MAV", QStringLiteral("---"));
    // The row's request describes the first channel's register; the selected index picks the
    // element. An empty result means there is nothing to send, and MAV is then left at "---".
    const QByteArray request = RequestOf(host, row.request, *i);
    if (!request.isEmpty()) host.SendCmd(request);
}

// The layout is a template argument because the decode column takes a plain function: each AD row
// gets its own instance, and the layout needs no place in the row.
template <RegMap::AdLayout layout>
void decodeAd(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    // A reply without a full register leaves the box blank and MAV at "---", as readAd set them.
    if (!HasRegister(reply, 0)) return;
    const std::uint8_t h = HighByte(reply, 0), l = LowByte(reply, 0);
    // Only the Qorven layout is read as a signed word. In the other two the word is unsigned, so
    // the bytes 80 00 give 32768 and the value stays within 0 to 65535.
    const int v = layout == RegMap::AdLayout::Qorven ? static_cast<int>(SignedWord(h, l)) : h * 256 + l;
    host.setText(row.fields, QString::number(v));
    // The raw number is shown whatever the type list holds; only the analog text needs a type. The
    // position is taken now, so a type chosen between request and reply counts for this value.
    host.setText("MAV", AnalogText(layout, v, host.listIndex("Analog_type1")));
}

using Clicks::Read;
using Map::ReadChannel;
using RegMap::AdLayout;

// clang-format off
const Operation kOperations[] = {
    // button     code  request                                  fields              click  decode
    {"Command8",     2, Map::Read("ch1"),                         "CH1", Read, decodeTenths},
    {"Command9",     3, Map::Read("ch2"),                         "CH2", Read, decodeTenths},
    {"Command10",    4, Map::Read("ch3"),                         "CH3", Read, decodeTenths},
    {"Command11",    5, Map::Read("ch4"),                         "CH4", Read, decodeTenths},
    {"Command31",   11, Map::Read("ch5"),                         "CH5", Read, decodeTenths},
    {"Command30",   12, Map::Read("ch6"),                         "CH6", Read, decodeTenths},
    {"Command29",   13, Map::Read("ch7"),                         "CH7", Read, decodeTenths},
    {"Command28",   14, Map::Read("ch8"),                         "CH8", Read, decodeTenths},
    // All eight values, always to station 00 whatever the station box holds.
    {"Command12",    6, Map::ReadAll("ch#", {}, Station::Zero),   "CH1|CH2|CH3|CH4|CH5|CH6|CH7|CH8", Read, decodeTenths},
    {"Command25",    8, Map::Read("module_temp"),                 "NtcTemp", Read, decodeTenths, Blank::Empty},
    {"RES_read",    16, ReadChannel("resistance#"),               "RES_value", Read, decodeResistance, Blank::Empty},
    {"Command47",   60, ReadChannel("ad#_p1"),                    "CH_data16Bit", readAd, decodeAd<AdLayout::Protocol1>},
    {"Command46",   61, ReadChannel("ad#_p2"),                    "CH_data16BitX2", readAd, decodeAd<AdLayout::Protocol2>},
    {"Command52",   62, ReadChannel("ad#_qorven"),                "CH_data16BitQORVEN", readAd, decodeAd<AdLayout::Qorven>},
};
// clang-format on

const ModuleGroup kGroup{"measurements", kControls, kOperations};

} // namespace

// The tables have internal linkage, so this is the way for other files to reach them. The
// reference stays valid for the life of the program.
const ModuleGroup &Group()
{
    return kGroup;
}

// Turns one register into text in steps of a tenth: the bytes 00 FB are 251 and give 25.1.
QString TenthsText(std::uint8_t high, std::uint8_t low)
{
    // Compared as the unsigned word and before the division, since the mark would otherwise be
    // shown as an ordinary value.
    if (high * 256 + low == RegMap::FailedReading) return QCoreApplication::translate("Module", "错误");
    // The float divisor keeps the tenth; an integer division would drop it.
    return NumberText(SignedWord(high, low) / 10.0f);
}

// Goes from list position to type code, and from the code to its analog range, which
// RegMap::AnalogText needs along with the layout to interpret the raw value.
QString AnalogText(RegMap::AdLayout layout, int v, int typeIndex)
{
    const RegMap::Code *type = RegMap::CodeAt(RegMap::AnalogTypes, typeIndex);
    const RegMap::AnalogRange *range = type ? RegMap::AnalogRangeOf(type->value) : nullptr;
    // Covers both misses: no type at that position, as with -1, and a type code that has no analog
    // range. The user is then asked to read the input type first.
    if (!range) return QCoreApplication::translate("Module", "请先读取输入类型");
    // A mark ("超限", "开路") in the language in use; a number stays as it is.
    return QCoreApplication::translate("Code", RegMap::AnalogText(layout, v, *range).c_str());
}

} // namespace Measurements
