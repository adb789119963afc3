#pragma once
#include "module/host.h"

// The module's communication parameters (station, baud rate, stop bits, parity, ID), its restart
// and the reset of its communication settings.
namespace Communication {

const ModuleGroup &Group();

// The main port's baud list never rests on 43000, which the PC cannot open: it moves on to 9600.
void ApplyBaudRule(ModuleHost &host);

} // namespace Communication
