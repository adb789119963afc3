#include "communication.h"

namespace Communication {
namespace {

// clang-format off
const ControlRow kControls[] = {
    {Kind::Button, "Command59", nullptr, "重启模块", 8520, 1080, 1335, 615},
    {Kind::Button, "Command32", nullptr, "复位通信参数", 5760, 1320, 1335, 495, 9},
    {Kind::Frame, "Frame5", nullptr, "站地址设置", 240, 6720, 2910, 855, 10.5},
    {Kind::Frame, "Frame7", nullptr, "波特率", 3360, 7800, 3135, 855, 10.5},
    {Kind::Frame, "Frame11", nullptr, "ID", 240, 8760, 2895, 810, 10.5},
    {Kind::Frame, "Frame24", nullptr, "停止位", 3360, 8760, 3135, 855, 10.5},
    {Kind::Frame, "Frame23", nullptr, "校验", 3360, 9720, 3135, 795, 10.5},
};
// clang-format on

const ModuleGroup kGroup{"communication", kControls, {}};

} // namespace

const ModuleGroup &Group()
{
    return kGroup;
}

} // namespace Communication
