/*
 * Describes the calibration controls as data: kControls lays out three frames of buttons and text
 * boxes, and kOperations ties each button to a request, the fields it works on and the function
 * its click runs. Group() hands both tables out together. The rows refer to controls by name, so a
 * name has to be spelled alike in both tables. Read rows carry a code and a decoder for the reply;
 * write rows have code 0, no decoder, and the label of each value. The offsets go through the
 * tenths functions, the full-scale corrections through the whole-number ones, and the B value has
 * its own writer.
 */
#include "module/calibration.h"

#include "module/mapped.h"

namespace Calibration {
namespace {

// QT_TRANSLATE_NOOP only marks the text for translation under the context "Form" and leaves the
// Chinese source in the table. Counted in tenths, -12.8 to 12.7 is -128 to 127, the same span as
// the corrections have in whole steps. The tip merely informs: changing it does not change what a
// write accepts.
constexpr const char *OffsetTip = QT_TRANSLATE_NOOP("Form", "设置范围为(-12.8~12.7)");
// Shared by the four ADC_Full boxes, whose rows use WriteWhole and Signed. A changed range needs
// this text and those functions to agree.
constexpr const char *CorrectionTip = QT_TRANSLATE_NOOP("Form", "设置范围为(-128~127)");

// clang-format off
const ControlRow kControls[] = {
    {Kind::Frame, "Frame2", nullptr, QT_TRANSLATE_NOOP("Form", "偏移值设置"), 3360, 2025, 3135, 2700, 10.5, Look::None, "(-12.8-12.7)"},
    {Kind::Button, "Command3", "Frame2", QT_TRANSLATE_NOOP("Form", "设置"), 120, 360, 855, 375},
    {Kind::TextBox, "just1", "Frame2", "0", 1080, 360, 855, 375, 0, Look::Center, OffsetTip},
    {Kind::Button, "Command2", "Frame2", QT_TRANSLATE_NOOP("Form", "读取"), 2160, 360, 855, 375},
    {Kind::Button, "Command13", "Frame2", QT_TRANSLATE_NOOP("Form", "设置"), 135, 810, 855, 375},
    {Kind::TextBox, "just2", "Frame2", "0", 1095, 810, 855, 375, 0, Look::Center, OffsetTip},
    {Kind::Button, "Command14", "Frame2", QT_TRANSLATE_NOOP("Form", "读取"), 2175, 810, 855, 375},
    {Kind::Button, "Command15", "Frame2", QT_TRANSLATE_NOOP("Form", "设置"), 135, 1260, 855, 375},
    {Kind::TextBox, "just3", "Frame2", "0", 1095, 1260, 855, 375, 0, Look::Center, OffsetTip},
    {Kind::Button, "Command16", "Frame2", QT_TRANSLATE_NOOP("Form", "读取"), 2175, 1260, 855, 375},
    {Kind::Button, "Command17", "Frame2", QT_TRANSLATE_NOOP("Form", "设置"), 135, 1710, 855, 375},
    {Kind::TextBox, "just4", "Frame2", "0", 1095, 1710, 855, 375, 0, Look::Center, OffsetTip},
    {Kind::Button, "Command18", "Frame2", QT_TRANSLATE_NOOP("Form", "读取"), 2175, 1710, 855, 375},
    {Kind::Button, "Command19", "Frame2", QT_TRANSLATE_NOOP("Form", "设置所有"), 135, 2160, 1350, 375},
    {Kind::Button, "Command22", "Frame2", QT_TRANSLATE_NOOP("Form", "读取所有"), 1620, 2160, 1395, 375},
    {Kind::Button, "Command24", "Frame2", "Reset", 2340, 0, 780, 330, 9},

    {Kind::Frame, "Frame18", nullptr, QT_TRANSLATE_NOOP("Form", "模拟量满量程修正"), 3360, 4800, 3135, 2775, 10.5},
    {Kind::Button, "Command73", "Frame18", QT_TRANSLATE_NOOP("Form", "设置"), 120, 360, 855, 375},
    {Kind::TextBox, "ADC_Full1", "Frame18", "0", 1080, 360, 855, 375, 0, Look::Center, CorrectionTip},
    {Kind::Button, "Command74", "Frame18", QT_TRANSLATE_NOOP("Form", "读取"), 2160, 360, 855, 375},
    {Kind::Button, "Command71", "Frame18", QT_TRANSLATE_NOOP("Form", "设置"), 120, 840, 855, 375},
    {Kind::TextBox, "ADC_Full2", "Frame18", "0", 1080, 840, 855, 375, 0, Look::Center, CorrectionTip},
    {Kind::Button, "Command72", "Frame18", QT_TRANSLATE_NOOP("Form", "读取"), 2160, 840, 855, 375},
    {Kind::Button, "Command69", "Frame18", QT_TRANSLATE_NOOP("Form", "设置"), 120, 1320, 855, 375},
    {Kind::TextBox, "ADC_Full3", "Frame18", "0", 1080, 1320, 855, 375, 0, Look::Center, CorrectionTip},
    {Kind::Button, "Command70", "Frame18", QT_TRANSLATE_NOOP("Form", "读取"), 2160, 1320, 855, 375},
    {Kind::Button, "Command63", "Frame18", QT_TRANSLATE_NOOP("Form", "设置"), 120, 1800, 855, 375},
    {Kind::TextBox, "ADC_Full4", "Frame18", "0", 1080, 1800, 855, 375, 0, Look::Center, CorrectionTip},
    {Kind::Button, "Command66", "Frame18", QT_TRANSLATE_NOOP("Form", "读取"), 2160, 1800, 855, 375},
    {Kind::Button, "Command68", "Frame18", QT_TRANSLATE_NOOP("Form", "设置所有"), 120, 2250, 1350, 375},
    {Kind::Button, "Command67", "Frame18", QT_TRANSLATE_NOOP("Form", "读取所有"), 1605, 2250, 1395, 375},

    {Kind::Frame, "B_setmain", nullptr, QT_TRANSLATE_NOOP("Form", "B值设置"), 240, 10680, 2895, 855, 10.5},
    {Kind::Button, "B_set", "B_setmain", QT_TRANSLATE_NOOP("Form", "设置"), 75, 360, 735, 375},
    {Kind::TextBox, "Array_Bx", "B_setmain", "", 960, 360, 975, 375, 0, Look::Center, "1-65535"},
    {Kind::Button, "B_read", "B_setmain", QT_TRANSLATE_NOOP("Form", "读取"), 2040, 360, 735, 375},
};
// clang-format on

// The B value box offers 1-65535, so the write takes the whole unsigned range as well as the
// signed one: 32768-65535 go out as 80 00-FF FF, -1 as FF FF.
void writeB(ModuleHost &host, const Operation &row)
{
    // The factor 1 sends the number as typed. The two halves of the range overlap in the register:
    // 40000 goes out as 9C 40, and so does -25536. B_read is paired with the Unsigned decoder, in
    // line with the 1-65535 the box offers, so a negative entry does not come back as typed: FF
    // FF, written for -1, is 65535 when unsigned. The lower bound also lets 0 through, although
    // the tip starts at 1.
    Clicks::WriteScaled(host, row, 1, -32768, 65535);
}

// Puts "0" into the text boxes and sends no request itself; its row, Command24, has an empty one.
// The module's registers therefore keep their offsets until a write button such as Command19 is
// pressed.
void resetOffsets(ModuleHost &host, const Operation &row)
{
    // Takes the names from the row, so the boxes to clear are set in kOperations alone. They are
    // plain ASCII, which makes Latin-1 enough, and the converted name lives only until setText()
    // returns.
    for (const QString &field : Fields(row))
        host.setText(field.toLatin1().constData(), QStringLiteral("0"));
}

using Clicks::WriteTenths;
using Clicks::WriteWhole;
using Decoders::Signed;
using Decoders::Tenths;
using Map::Read;
using Map::Write;
// Names joined by "|", in channel order. Command19 lists its labels in the same order, 偏移值1 to
// 偏移值4, so a box added or moved here needs its label added or moved there. Command22 reads into
// these boxes, Command19 writes from them and Command24 resets them, which is why the list is
// shared.
constexpr const char *Offsets = "just1|just2|just3|just4";
// The same form for the full-scale boxes, shared by Command67 and Command68. The two requests
// differ: the read also spans the "spare#" registers, for which there are no boxes, while the
// write names "fullscale#" only and so leaves the spare ones out. The order again has to match the
// labels, 满量程修正值1 to 满量程修正值4.
constexpr const char *Corrections = "ADC_Full1|ADC_Full2|ADC_Full3|ADC_Full4";

// clang-format off
const Operation kOperations[] = {
    // button    code  request                           fields       click               decode
    {"Command2",   31, Read("offset1"),                  "just1",     Clicks::Read,       Tenths},
    {"Command14",  32, Read("offset2"),                  "just2",     Clicks::Read,       Tenths},
    {"Command16",  33, Read("offset3"),                  "just3",     Clicks::Read,       Tenths},
    // Always to station 00, whatever the station box holds.
    {"Command18",  34, Read("offset4", Station::Zero),   "just4",     Clicks::Read,       Tenths},
    {"Command22",  39, Map::ReadAll("offset#"),          Offsets,     Clicks::Read,       Tenths},
    {"Command3",    0, Write("offset1"),                 "just1",     WriteTenths, nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "偏移值1")},
    {"Command13",   0, Write("offset2"),                 "just2",     WriteTenths, nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "偏移值2")},
    {"Command15",   0, Write("offset3"),                 "just3",     WriteTenths, nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "偏移值3")},
    {"Command17",   0, Write("offset4"),                 "just4",     WriteTenths, nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "偏移值4")},
    {"Command19",   0, Map::WriteAll("offset#"),         Offsets,     WriteTenths, nullptr, Blank::Space,
     QT_TRANSLATE_NOOP("Form", "偏移值1|偏移值2|偏移值3|偏移值4")},
    {"Command24",   0, {},                               Offsets,     resetOffsets},

    {"Command74",  35, Read("fullscale1"),               "ADC_Full1", Clicks::Read,       Signed},
    {"Command72",  36, Read("fullscale2"),               "ADC_Full2", Clicks::Read,       Signed},
    {"Command70",  37, Read("fullscale3"),               "ADC_Full3", Clicks::Read,       Signed},
    {"Command66",  38, Read("fullscale4"),               "ADC_Full4", Clicks::Read,       Signed},
    // Eight registers, of which the last four (0180-0183) are not shown.
    {"Command67",  40, Map::ReadAll("fullscale#", "spare#"), Corrections, Clicks::Read,   Signed},
    {"Command73",   0, Write("fullscale1"),              "ADC_Full1", WriteWhole,  nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "满量程修正值1")},
    {"Command71",   0, Write("fullscale2"),              "ADC_Full2", WriteWhole,  nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "满量程修正值2")},
    {"Command69",   0, Write("fullscale3"),              "ADC_Full3", WriteWhole,  nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "满量程修正值3")},
    {"Command63",   0, Write("fullscale4"),              "ADC_Full4", WriteWhole,  nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "满量程修正值4")},
    {"Command68",   0, Map::WriteAll("fullscale#"),      Corrections, WriteWhole,  nullptr, Blank::Space,
     QT_TRANSLATE_NOOP("Form", "满量程修正值1|满量程修正值2|满量程修正值3|满量程修正值4")},

    {"B_read",      7, Read("b_value"),                  "Array_Bx",  Clicks::Read,       Decoders::Unsigned},
    {"B_set",       0, Write("b_value"),                 "Array_Bx",  writeB,      nullptr, Blank::Space, QT_TRANSLATE_NOOP("Form", "B值")},
};
// clang-format on

const ModuleGroup kGroup{"calibration", kControls, kOperations};

} // namespace

// Returns a reference to a constant that lives as long as the program, so callers may keep it and
// need not free it. kGroup is defined below both tables, and objects of one source file are set up
// in the order they are written, so the tables are ready before the group that refers to them.
const ModuleGroup &Group()
{
    return kGroup;
}

} // namespace Calibration
