/*
 * Sets up the input side of the module: sensor type, analog input type, the enables of both kinds
 * of input, and the upper and lower conversion limits. The tables tie each button to a register
 * and a control, and the generic clicks and decoders do most of the work. The sensor type also
 * decides which resistance and B value controls are usable; that rule runs both when the user
 * picks an entry and when a read reply fills the list. Apart from the sensor type, the operations
 * are per channel and depend on the selection in CHx.
 */
#include "module/inputconfig.h"

#include "module/mapped.h"

namespace InputConfig {
namespace {

// clang-format off
const ControlRow kControls[] = {
    {Kind::Frame, "Frame8", nullptr, QT_TRANSLATE_NOOP("Form", "传感器输入类型"), 240, 7800, 2895, 855, 10.5},
    // The list is wider and its buttons narrower than in the other frames: at 960 twips no legible
    // size shows "RES(电阻)" beside the drop-down arrow. The row keeps its outer edges.
    {Kind::Button, "Command26", "Frame8", QT_TRANSLATE_NOOP("Form", "设置"), 120, 360, 615, 375},
    {Kind::Combo, "Array_type", "Frame8", QT_TRANSLATE_NOOP("Form", "请选择"), 795, 360, 1305, 330, 0, Look::Editable, nullptr,
     RegMap::ListText<RegMap::SensorTypes>},
    {Kind::Button, "Command27", "Frame8", QT_TRANSLATE_NOOP("Form", "读取"), 2160, 360, 615, 375},

    {Kind::Frame, "Frame4", nullptr, QT_TRANSLATE_NOOP("Form", "模拟量输入类型设置"), 6720, 2880, 3375, 825, 10.5, Look::Highlight},
    {Kind::Button, "Command41", "Frame4", QT_TRANSLATE_NOOP("Form", "设置"), 120, 375, 855, 375},
    {Kind::Combo, "Analog_type1", "Frame4", QT_TRANSLATE_NOOP("Form", "请选择"), 1080, 375, 1215, 330, 0, Look::Editable, nullptr,
     RegMap::ListText<RegMap::AnalogTypes>},
    {Kind::Button, "Command40", "Frame4", QT_TRANSLATE_NOOP("Form", "读取"), 2400, 375, 855, 375},

    {Kind::Frame, "Frame12", nullptr, QT_TRANSLATE_NOOP("Form", "模拟量输入使能"), 6720, 5280, 3375, 825, 10.5, Look::Highlight},
    {Kind::Button, "Command42", "Frame12", QT_TRANSLATE_NOOP("Form", "设置"), 120, 360, 855, 375},
    {Kind::Combo, "CV_EN", "Frame12", QT_TRANSLATE_NOOP("Form", "请选择"), 1080, 375, 1215, 330, 0, Look::Editable, nullptr, RegMap::ListText<RegMap::Enables>},
    {Kind::Button, "Command43", "Frame12", QT_TRANSLATE_NOOP("Form", "读取"), 2400, 375, 855, 375},

    {Kind::Frame, "Frame13", nullptr, QT_TRANSLATE_NOOP("Form", "传感器输入使能"), 6720, 6240, 3375, 825, 10.5, Look::Highlight},
    {Kind::Button, "Command45", "Frame13", QT_TRANSLATE_NOOP("Form", "设置"), 120, 375, 855, 375},
    {Kind::Combo, "Sensor_EN", "Frame13", QT_TRANSLATE_NOOP("Form", "请选择"), 1080, 375, 1215, 330, 0, Look::Editable, nullptr, RegMap::ListText<RegMap::Enables>},
    {Kind::Button, "Command44", "Frame13", QT_TRANSLATE_NOOP("Form", "读取"), 2400, 375, 855, 375},

    {Kind::Frame, "Frame9", nullptr, QT_TRANSLATE_NOOP("Form", "物理量上下限设置"), 6720, 3840, 3375, 1335, 10.5, Look::Highlight},
    {Kind::Button, "Command50", "Frame9", QT_TRANSLATE_NOOP("Form", "上限设置"), 120, 360, 1095, 375},
    {Kind::TextBox, "Conversion_H", "Frame9", "100", 1320, 360, 855, 375, 0, Look::Center, QT_TRANSLATE_NOOP("Form", "模拟量转换计算用的上限")},
    {Kind::Button, "Command51", "Frame9", QT_TRANSLATE_NOOP("Form", "上限读取"), 2280, 360, 975, 375, 9},
    {Kind::Button, "Command48", "Frame9", QT_TRANSLATE_NOOP("Form", "下限设置"), 120, 840, 1095, 375},
    {Kind::TextBox, "Conversion_L", "Frame9", "0", 1320, 840, 855, 375, 0, Look::Center, QT_TRANSLATE_NOOP("Form", "模拟量转换计算用的下限")},
    {Kind::Button, "Command49", "Frame9", QT_TRANSLATE_NOOP("Form", "下限读取"), 2280, 840, 975, 375, 9},
};
// clang-format on

// The live resistance frame and the B value frame, as the sensor type allows them.
void enableSensorFrames(ModuleHost &host, bool res, bool b)
{
    // These controls are not in this group's table; the host finds them by objectName, so a rename
    // elsewhere has to be repeated here. Each list holds the frame together with the controls that
    // go with it, so they switch as a unit.
    for (const char *name : {"Frame_res", "RES_value", "RES_read"})
        host.setEnabled(name, res);
    // Separate from the resistance list because a type can allow the live resistance without a B
    // value.
    for (const char *name : {"B_setmain", "B_read", "B_set", "Array_Bx"})
        host.setEnabled(name, b);
}

void writeAnalogType(ModuleHost &host, const Operation &row)
{
    // Channel first, then the list entry: with both missing the user hears only about the channel.
    // The reply code is set after both checks, so a refused click leaves the code of the previous
    // operation in place.
    const std::optional<int> channel = SelectedChannel(host);
    if (!channel) return;
    if (RefuseWithoutEntry(host, row.fields)) return;
    host.setDataCase(0); // only when it sends
    Map::SendCode(host, row, *channel);
}

void writeEnable(ModuleHost &host, const Operation &row)
{
    // Unlike writeAnalogType, the code is cleared before the checks, so even a click refused for a
    // missing channel or entry leaves it at 0.
    host.setDataCase(0);
    const std::optional<int> channel = SelectedChannel(host);
    if (!channel) return;
    if (RefuseWithoutEntry(host, row.fields)) return;
    Map::SendCode(host, row, *channel);
}

void decodeSensorType(ModuleHost &host, const Operation &row, const QByteArray &reply)
{
    // A reply too short for one register changes nothing: the list keeps its blanked state and the
    // sensor frames stay as they were.
    if (!HasRegister(reply, 0)) return;
    Map::DecodeCode(host, row, reply);
    // The selection is read back after decoding because the rule works from the list, not from the
    // reply. An index of -1 means the decoded value left no entry chosen; ApplySensorRule would
    // return early then and keep the frames of the former type, so they are disabled here instead.
    if (host.listIndex(row.fields) >= 0)
        ApplySensorRule(host);
    else
        enableSensorFrames(host, false, false); // no choice: as for any type without them
}

using Clicks::Read;
using Clicks::ReadCheckFirst;
using Map::DecodeCode;
using Map::ReadChannel;
using Map::WriteChannel;

// clang-format off
const Operation kOperations[] = {
    // button     code  request                          fields          click                 decode
    {"Command27",   20, Map::Read("sensor_type"),        "Array_type",   Read,                 decodeSensorType, Blank::List},
    {"Command26",    0, Map::Write("sensor_type"),       "Array_type",   Map::WriteCode},
    {"Command40",   21, ReadChannel("analog_type#"),     "Analog_type1", Read,                 DecodeCode, Blank::List},
    {"Command41",    0, WriteChannel("analog_type#"),    "Analog_type1", writeAnalogType},
    {"Command43",   56, ReadChannel("analog_enable#"),   "CV_EN",        Read,                 DecodeCode, Blank::List},
    {"Command42",    0, WriteChannel("analog_enable#"),  "CV_EN",        writeEnable},
    {"Command44",   57, ReadChannel("sensor_enable#"),   "Sensor_EN",    Read,                 DecodeCode, Blank::List},
    {"Command45",    0, WriteChannel("sensor_enable#"),  "Sensor_EN",    writeEnable},
    {"Command51",   54, ReadChannel("upper#"),           "Conversion_H", ReadCheckFirst,       Decoders::Tenths},
    {"Command50",    0, WriteChannel("upper#"),          "Conversion_H", Clicks::WriteTenths,  nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "上限")},
    {"Command49",   55, ReadChannel("lower#"),           "Conversion_L", ReadCheckFirst,       Decoders::Tenths},
    {"Command48",    0, WriteChannel("lower#"),          "Conversion_L", Clicks::WriteTenths,  nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "下限")},
};
// clang-format on

const ListHook kHooks[] = {
    {"Array_type", ListEvent::Click, ApplySensorRule},
};

// Reads carry a distinct reply code and a decoder, writes have code 0 and none, so binding this
// group registers the reads alone. The limit reads use ReadCheckFirst, which keeps the typed
// limits when no channel is chosen. The limits travel in tenths: the initial upper limit "100" is
// written as 1000, and a reply of 1000 shows as 100. The hook reacts to an entry chosen from the
// list, not to typing or loss of focus.
const ModuleGroup kGroup{"input configuration", kControls, kOperations, kHooks};

} // namespace

const ModuleGroup &Group()
{
    // The same object each time: ReplyDispatch recognises a group by its address and keeps
    // pointers to its rows, so returning a copy would break unbinding.
    return kGroup;
}

void ApplySensorRule(ModuleHost &host)
{
    // The list position is looked up in SensorTypes, the table that also supplies the list's
    // texts, so both share one order.
    const RegMap::Code *type = RegMap::CodeAt(RegMap::SensorTypes, host.listIndex("Array_type"));
    if (!type) return; // typed text that is no entry changes nothing
    // NTC enables the resistance and the B value controls, RES the resistance controls alone, and
    // any other type disables both sets. A new sensor type is therefore treated as having neither
    // until it is added here.
    enableSensorFrames(host, type->value == RegMap::SensorCode::NTC || type->value == RegMap::SensorCode::RES,
                       type->value == RegMap::SensorCode::NTC);
}

} // namespace InputConfig
