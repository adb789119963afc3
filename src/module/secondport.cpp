#include "secondport.h"

#include "portlists.h"

namespace SecondPort {
namespace {

// Object names as in the main window's frames of the same settings; the baud list bears the
// window's name.
// clang-format off
const ControlRow kControls[] = {
    {Kind::Frame, "Frame7", nullptr, "波特率", 120, 120, 3135, 855, 10.5},
    {Kind::Button, "Command6", "Frame7", "设置", 120, 360, 735, 375},
    {Kind::Combo, "COMM2", "Frame7", "", 960, 360, 1215, 330, 10.5, Look::None, PortLists::BaudTip, PortLists::Baud},
    {Kind::Button, "Command7", "Frame7", "读取", 2280, 360, 735, 375},

    {Kind::Frame, "Frame24", nullptr, "停止位", 120, 1080, 3135, 855, 10.5},
    {Kind::Button, "Command64", "Frame24", "设置", 120, 360, 735, 375},
    {Kind::Combo, "usart2_stop", "Frame24", "", 960, 360, 1215, 330, 10.5, Look::None, PortLists::StopTip, PortLists::Stop},
    {Kind::Button, "Command65", "Frame24", "读取", 2280, 360, 735, 375},

    {Kind::Frame, "Frame23", nullptr, "校验", 120, 2040, 3135, 795, 10.5},
    {Kind::Button, "Command60", "Frame23", "设置", 120, 240, 735, 375},
    {Kind::Combo, "usart2_PS", "Frame23", "", 960, 240, 1095, 330, 10.5, Look::None, nullptr, PortLists::Parity},
    {Kind::Button, "Command57", "Frame23", "读取", 2280, 240, 735, 375},
};
// clang-format on

using Clicks::Read;
using Clicks::WriteListPosition;
using Decoders::ListPosition;
constexpr Request one(int function, int reg)
{
    return {function, reg, 1, 0, Station::Zero};
}

// Unlike the main port's list, 43000 stays chosen here and is written as code 8.
// clang-format off
const Operation kOperations[] = {
    // button     code  request            fields         click              decode
    {"Command7",    22, one(0x03, 0x010B), "COMM2",       Read,              ListPosition, Blank::List},
    {"Command6",     0, one(0x06, 0x010B), "COMM2",       WriteListPosition},
    {"Command65",   23, one(0x03, 0x010C), "usart2_stop", Read,              ListPosition, Blank::List},
    {"Command64",    0, one(0x06, 0x010C), "usart2_stop", WriteListPosition},
    {"Command57",   24, one(0x03, 0x010D), "usart2_PS",   Read,              ListPosition, Blank::List},
    {"Command60",    0, one(0x06, 0x010D), "usart2_PS",   WriteListPosition},
};
// clang-format on

const ModuleGroup kGroup{"second port", kControls, kOperations};

} // namespace

const ModuleGroup &Group()
{
    return kGroup;
}

} // namespace SecondPort
