#pragma once
#include "serial/portmap.h"

#include <QStringList>

// The baud rates of the port panel's list (Combt), in its order.
inline constexpr const char *kPanelBaudRates =
    "300|600|1200|2400|4800|9600|19200|38400|43000|56000|57600|115200";

// What the command line changes in the main window.
struct MainOptions
{
    // --first-baud: the rate chosen in the port panel while none is remembered; 0: the list's first.
    int firstBaud = 0;
    // --autodetect: the port panel shows "自动查找" (Command1), which is hidden otherwise.
    bool autoDetect = false;
    // --open-log: recorded logs shown once the window is up.
    QStringList openLogs;
    // The COM map the serial library uses; names the device behind each port entry.
    PortMap ports;
};
