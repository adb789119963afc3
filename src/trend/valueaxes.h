#pragma once
#include "services/units.h"

#include <QMap>
#include <optional>
#include <vector>

class QCPAxis;
class QCPRange;
class QCustomPlot;

namespace Trend {

// The plot's value axes, one per unit of the shown series: the first on the left, the second on
// the right, further ones beside them, alternately left and right. Each scales to its own
// series unless the user fixed its range.
class ValueAxes
{
public:
    explicit ValueAxes(QCustomPlot *plot);

    // Moves every graph onto the axis of its unit and captions the axes.
    void arrange(const AxisPlan &plan);
    const AxisPlan &plan() const { return m_plan; }
    // Scales axis k to [lo, hi] of its series in view, padded, or to its fixed range.
    void scale(int axis, double lo, double hi);
    // The axis a double click hit, its unit; -1 when it is none of ours.
    int indexOf(const QCPAxis *axis) const;
    QString unit(int axis) const { return m_plan.axes.value(axis); }

    // A range the user chose for the axis of `unit`; none lets it scale itself again.
    void setFixed(const QString &unit, std::optional<std::pair<double, double>> range)
    {
        if (range)
            m_fixed[unit] = *range;
        else
            m_fixed.remove(unit);
    }
    void clearFixed() { m_fixed.clear(); }
    const QMap<QString, std::pair<double, double>> &fixed() const { return m_fixed; }
    QCPAxis *axis(int k) const { return m_axes[std::size_t(k)]; }

private:
    QCPAxis *axisFor(int k);

    QCustomPlot *m_plot;
    std::vector<QCPAxis *> m_axes;
    AxisPlan m_plan;
    QMap<QString, std::pair<double, double>> m_fixed;
};

} // namespace Trend
