/*
 * Works out the units and captions of the trend's series and which of them share a value axis.
 * SeriesUnits() builds the unit array that SeriesCaption() and PlanAxes() take. An empty string
 * stands for an unknown unit throughout, and AxisCaption() gives it a general name.
 */
#include "services/units.h"

#include "regmap/regmap.h"

#include <QCoreApplication>

namespace Trend {

QString SensorUnit(std::optional<std::uint16_t> sensorType)
{
    if (!sensorType) return {};
    // A type of 0x0203 is looked up as code 0x03.
    const std::uint8_t code = std::uint8_t(*sensorType & 0xFF);
    if (code == RegMap::SensorCode::RES) return QStringLiteral("Ω");
    // A code outside the list measures nothing we can name.
    if (RegMap::PositionOf(RegMap::SensorTypes, code) < 0) return {};
    return QStringLiteral("°C");
}

std::array<QString, kSeries> SeriesUnits(std::optional<std::uint16_t> sensorType, const UserChannels &user)
{
    std::array<QString, kSeries> units;
    const QString sensor = SensorUnit(sensorType);
    for (int s = 0; s < 4; ++s)
        units[s] = sensor;
    // Trimmed because PlanAxes() compares units exactly: "bar" with a trailing blank would get an
    // axis of its own.
    for (int s = 4; s < 8; ++s)
        units[s] = user.units[s - 4].trimmed();
    units[kTemperature] = QStringLiteral("°C");
    return units;
}

QString SeriesCaption(int series, const std::array<QString, kSeries> &units, const UserChannels &user)
{
    QString caption = series == kTemperature ? QCoreApplication::translate("Services", "模块温度")
                                             : QStringLiteral("CH%1").arg(series + 1);
    if (series >= 4 && series < 8) {
        const QString name = user.names[series - 4].trimmed();
        if (!name.isEmpty()) caption += u' ' + name;
    }
    if (!units[series].isEmpty()) caption += u' ' + units[series];
    return caption;
}

AxisPlan PlanAxes(const std::array<QString, kSeries> &units, SeriesSet shown)
{
    AxisPlan plan;
    for (int s = 0; s < kSeries; ++s) {
        if (!shown[std::size_t(s)]) {
            plan.axisOf[s] = -1;
            continue;
        }
        // With series 0 in °C, 4 in bar and 8 in °C shown, the axes are °C and bar, and these
        // series get 0, 1 and 0. Series with an empty unit share one axis too.
        qsizetype k = plan.axes.indexOf(units[s]);
        if (k < 0) {
            plan.axes << units[s];
            k = plan.axes.size() - 1;
        }
        plan.axisOf[s] = int(k);
    }
    return plan;
}

QString AxisCaption(const QString &unit)
{
    return unit.isEmpty() ? QCoreApplication::translate("Services", "测量值") : unit;
}

} // namespace Trend
