#pragma once
#include "module/host.h"

#include <cstdint>

// How the module's inputs are configured: the sensor type of the whole module, and per channel
// the analog type, the input enables and the limits of the physical quantity.
namespace InputConfig {

const ModuleGroup &Group();

// The sensor type choice enables the live resistance frame (NTC, RES) and the B value frame (NTC).
void ApplySensorRule(ModuleHost &host);

} // namespace InputConfig

// List index <-> register code of the sensor and analog type lists. An input outside its table
// leaves the output as it was.
void type_to_ListIndex(std::uint8_t code, std::uint8_t &index);
void ListIndex_to_type(std::uint8_t index, std::uint8_t &code);
void Analog_type_to_ListIndex(std::uint8_t code, std::uint8_t &index);
void Analog_ListIndex_to_type(std::uint8_t index, std::uint8_t &code);
