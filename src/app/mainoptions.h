#pragma once
#include "rtu/linetiming.h"
#include "serial/portmap.h"

#include <string>

#include <QStringList>
#include <cstdint>
#include <functional>

// The baud rates of the port panel's list (Combt), in its order: the module's every rate.
inline const char *PanelBaudRates()
{
    static const std::string text = [] {
        std::string t;
        for (const int rate : LineTiming::LineRates()) {
            if (!t.empty()) t += '|';
            t += std::to_string(rate); // appended apart: GCC 12 at -O3 misreads "x" + std::string
        }
        return t;
    }();
    return text.c_str();
}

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
    // Wall-clock milliseconds of the trend's samples; empty: the system's. A bench on the virtual
    // clock passes its own.
    std::function<std::int64_t()> clock;
};
