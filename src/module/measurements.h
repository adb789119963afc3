#pragma once
#include "module/host.h"
#include "regmap/regmap.h"

#include <QString>
#include <optional>

// Live values: the eight channel values, module temperature, live resistance and the raw AD
// value in three register layouts with the analog signal it stands for.
namespace Measurements {

const ModuleGroup &Group();

// The text of MAV for raw value `v` of `layout` and the analog type list's position `typeIndex`
// (-1: none chosen).
QString AnalogText(RegMap::AdLayout layout, int v, int typeIndex);

// The shown text of a tenths register, "错误" for the failure mark.
QString TenthsText(std::uint8_t high, std::uint8_t low);

} // namespace Measurements
