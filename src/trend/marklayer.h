#pragma once
#include "services/marks.h"

#include <vector>

class QCPItemStraightLine;
class QCPItemText;
class QCustomPlot;

namespace Trend {

// The marks in the shown span as labelled vertical lines; the items are reused, so a redraw
// costs only the marks in view.
class MarkLayer
{
public:
    explicit MarkLayer(QCustomPlot *plot) : m_plot(plot) {}
    // At most kShown of them: a span with more marks than that shows the latest.
    static constexpr int kShown = 200;
    void show(const QList<Mark> &marks, std::int64_t from, std::int64_t to);

private:
    QCustomPlot *m_plot;
    std::vector<std::pair<QCPItemStraightLine *, QCPItemText *>> m_items;
};

} // namespace Trend
