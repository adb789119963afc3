#pragma once
#include <QString>
#include <array>

// The serial library's code tables, filled once per process.
namespace Global {

struct CodeEntry
{
    const char *name;
    int code;
};

struct SerialTables
{
    std::array<CodeEntry, 20> baud;
    std::array<CodeEntry, 5> parity;
    std::array<CodeEntry, 4> dataBits;
    std::array<CodeEntry, 2> stopBits;
};

// Flow-control bits of sio_flowctrl.
constexpr int FlowHardware = 0x03;
constexpr int FlowSoftware = 0x0C;

void InitSerialTables();
const SerialTables &Tables();
// Code of the baud table entry whose number equals `baud`, or -1.
int BaudToCode(int baud);
// The rate in bits per second of a baud code, or -1 for a code outside the table.
int CodeToBaud(int code);

} // namespace Global
