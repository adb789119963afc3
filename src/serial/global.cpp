/*
 * Holds the tables that pair serial settings with the library's codes, and converts baud rates
 * both ways. The first use of Tables fills them, so neither conversion needs InitSerialTables
 * called beforehand.
 */
#include "serial/global.h"

#include <cstdlib>

namespace Global {
namespace {

SerialTables g_tables{};
bool g_tablesReady = false;

} // namespace

void InitSerialTables()
{
    if (g_tablesReady) return;
    static const char *const baudNames[] = {"50",    "75",    "110",    "134",    "150",    "300",   "600",
                                            "1200",  "1800",  "2400",   "4800",   "7200",   "9600",  "19200",
                                            "38400", "57600", "115200", "230400", "460800", "921600"};
    // A baud code is the entry's position, so the order of the names matters: 9600 stands at index
    // 12 and gets code 12.
    for (int i = 0; i < int(g_tables.baud.size()); ++i)
        g_tables.baud[i] = {baudNames[i], i};
    // Parity, data and stop codes use separate bits and can be or'ed: Even, 8 and 2 give 0x18 | 3
    // | 4 = 0x1F.
    g_tables.parity = {{{"None", 0x00}, {"Even", 0x18}, {"Odd", 0x08}, {"Mark", 0x28}, {"Space", 0x38}}};
    g_tables.dataBits = {{{"5", 0}, {"6", 1}, {"7", 2}, {"8", 3}}};
    g_tables.stopBits = {{{"1", 0}, {"2", 4}}};
    g_tablesReady = true;
}

const SerialTables &Tables()
{
    InitSerialTables();
    return g_tables;
}

int BaudToCode(int baud)
{
    for (const CodeEntry &e : Tables().baud)
        if (std::atoi(e.name) == baud) return e.code;
    return -1;
}

int CodeToBaud(int code)
{
    for (const CodeEntry &e : Tables().baud)
        if (e.code == code) return std::atoi(e.name);
    return -1;
}

} // namespace Global
