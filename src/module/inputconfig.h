#pragma once
#include "module/host.h"

// How the module's inputs are configured: the sensor type of the whole module, and per channel
// the analog type, the input enables and the limits of the physical quantity.
namespace InputConfig {

const ModuleGroup &Group();

// The sensor type choice enables the live resistance frame (NTC, RES) and the B value frame (NTC).
void ApplySensorRule(ModuleHost &host);

} // namespace InputConfig
