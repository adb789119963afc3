#pragma once
#include "module/host.h"

// Calibration values: an offset per channel in tenths, a full-scale correction per analog
// input, and the B value of the NTC thermistor.
namespace Calibration {

const ModuleGroup &Group();

} // namespace Calibration
