#pragma once
#include "host.h"

// The module's communication parameters (station, baud rate, stop bits, parity, ID), its restart
// and the reset of its communication settings.
namespace Communication {

const ModuleGroup &Group();

} // namespace Communication
