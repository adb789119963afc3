#pragma once
#include "serial/portmap.h"

// What the command line changes in the main window.
struct MainOptions
{
    // --autodetect: the port panel shows "自动查找" (Command1), which is hidden otherwise.
    bool autoDetect = false;
    // The COM map the serial library uses; names the device behind each port entry.
    PortMap ports;
};
