#include "module/secondport.h"

#include "module/mapped.h"
#include "module/portframes.h"

namespace SecondPort {
namespace {

// The frames and buttons bear the main window's object names; the baud list bears the window's.
constexpr auto kControls = PortFrames::Rows(120, 120, "COMM2", "usart2_stop", "usart2_PS");

using Clicks::Read;
using Map::DecodeCode;
using Map::WriteCode;
consteval Request read(std::string_view name)
{
    return Map::Read(name, Station::Zero);
}
consteval Request write(std::string_view name)
{
    return Map::Write(name, Station::Zero);
}

// Unlike the main port's list, 43000 stays chosen here and is written as code 8.
// clang-format off
const Operation kOperations[] = {
    // button     code  request                   fields         click              decode
    {"Command7",    22, read("port2_baud"),       "COMM2",       Read,              DecodeCode,   Blank::List},
    {"Command6",     0, write("port2_baud"),      "COMM2",       PortFrames::WriteBaud},
    {"Command65",   23, read("port2_stop_bits"),  "usart2_stop", Read,              DecodeCode,   Blank::List},
    {"Command64",    0, write("port2_stop_bits"), "usart2_stop", WriteCode},
    {"Command57",   24, read("port2_parity"),     "usart2_PS",   Read,              DecodeCode,   Blank::List},
    {"Command60",    0, write("port2_parity"),    "usart2_PS",   WriteCode},
};
// clang-format on

const ModuleGroup kGroup{"second port", kControls, kOperations};

} // namespace

const ModuleGroup &Group()
{
    return kGroup;
}

} // namespace SecondPort
