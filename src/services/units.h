#pragma once
#include "services/samplestore.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace Trend {

// What the user calls CH5 to CH8: the module scales them to its limits, so their unit is the
// user's own ("bar", "%", "m³/h").
struct UserChannels
{
    std::array<QString, 4> names;
    std::array<QString, 4> units;
};

// The unit of CH1 to CH4 for the module's sensor type (high byte ignored): °C for a temperature
// sensor, Ω for a plain resistance, empty while the type is unknown.
QString SensorUnit(std::optional<std::uint16_t> sensorType);

// Every series' unit: CH1 to CH4 by the sensor type, CH5 to CH8 as the user set them, the
// module temperature °C.
std::array<QString, kSeries> SeriesUnits(std::optional<std::uint16_t> sensorType, const UserChannels &user);

// How a series is named in the legend, the table and the pictures: "CH1 °C", "CH5 进口压力 bar".
QString SeriesCaption(int series, const std::array<QString, kSeries> &units, const UserChannels &user);

// Series of one unit share a value axis. `axisOf[s]` is the axis of series s among `axes`
// (the units in the order their first shown series comes), -1 for a hidden series.
struct AxisPlan
{
    QStringList axes;
    std::array<int, kSeries> axisOf{};
};
AxisPlan PlanAxes(const std::array<QString, kSeries> &units, SeriesSet shown);

// The caption of an axis: its unit, or 测量值 for values of no known unit.
QString AxisCaption(const QString &unit);

} // namespace Trend
