#pragma once

// The line-setting lists of both module ports: a code on the wire is the position of its entry.
namespace PortLists {

// Codes 0 and 1 are rates the module does not have; 8 (43000) the PC cannot open.
constexpr const char *Baud = "不支持|不支持|1200|2400|4800|9600|19200|38400|43000|56000|57600|115200";
constexpr const char *Stop = "1.0|1.5|2.0";
constexpr const char *Parity = "NONE|ODD|EVEN";

constexpr const char *BaudTip = "PC不支持43000";
constexpr const char *StopTip = "PC端不支持1.5，可使用2.0停止位测试";

} // namespace PortLists
