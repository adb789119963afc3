/*
 * Spreads the plot's graphs over value axes, one per entry of an AxisPlan. arrange() stores the
 * plan and creates the axes it needs, so it must run before scale() and indexOf(), which go by
 * position in that plan. Axes a smaller plan leaves over are hidden, not deleted, and serve again
 * when a later plan needs them.
 */
#include "trend/valueaxes.h"

#include <qcustomplot.h>

namespace Trend {

ValueAxes::ValueAxes(QCustomPlot *plot) : m_plot(plot)
{
    m_axes = {plot->yAxis, plot->yAxis2};
}

QCPAxis *ValueAxes::axisFor(int k)
{
    // The plot's own two axes are k = 0 and 1, so k = 2 adds one on the left and k = 3 one on the
    // right.
    while (int(m_axes.size()) <= k) {
        const bool left = m_axes.size() % 2 == 0;
        QCPAxis *a = m_plot->axisRect()->addAxis(left ? QCPAxis::atLeft : QCPAxis::atRight);
        a->setLayer(m_plot->yAxis->layer());
        m_axes.push_back(a);
    }
    return m_axes[std::size_t(k)];
}

void ValueAxes::arrange(const AxisPlan &plan)
{
    m_plan = plan;
    for (int k = 0; k < plan.axes.size(); ++k) {
        QCPAxis *a = axisFor(k);
        a->setVisible(true);
        a->setLabel(AxisCaption(plan.axes[k]));
    }
    for (std::size_t k = std::size_t(plan.axes.size()); k < m_axes.size(); ++k)
        m_axes[k]->setVisible(false);
    // The lines of the first axis only; more grids would only cross each other.
    for (std::size_t k = 0; k < m_axes.size(); ++k)
        m_axes[k]->grid()->setVisible(k == 0);
    for (int s = 0; s < kSeries; ++s) {
        QCPGraph *g = m_plot->graph(s);
        const int k = plan.axisOf[s];
        g->setValueAxis(k >= 0 ? m_axes[std::size_t(k)] : m_plot->yAxis);
    }
}

void ValueAxes::scale(int k, double lo, double hi)
{
    QCPAxis *a = m_axes[std::size_t(k)];
    if (const auto f = m_fixed.constFind(unit(k)); f != m_fixed.constEnd()) {
        a->setRange(f->first, f->second);
        return;
    }
    // An inverted pair holds no span, so the axis keeps its range.
    if (lo > hi) return;
    // A flat series at 25 shows 24.5 to 25.5; 0 to 100 shows -5 to 105.
    const double pad = std::max((hi - lo) * 0.05, 0.5);
    a->setRange(lo - pad, hi + pad);
}

int ValueAxes::indexOf(const QCPAxis *axis) const
{
    for (int k = 0; k < m_plan.axes.size(); ++k)
        if (m_axes[std::size_t(k)] == axis) return k;
    return -1;
}

} // namespace Trend
