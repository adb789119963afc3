#include "module/secondport.h"

#include "module/portframes.h"

namespace SecondPort {
namespace {

// The frames and buttons bear the main window's object names; the baud list bears the window's.
constexpr auto kControls = PortFrames::Rows(120, 120, "COMM2", "usart2_stop", "usart2_PS");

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
